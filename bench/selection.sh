#!/usr/bin/env bash
# The data selection window opened on a system database of N data list entries (default 1000): list
# read, sorted, filtered and shown, under the offscreen platform. Target: at most 0.2 s.
#
#   bench/selection.sh [N] [REPEAT]      BUILD=<build folder> (default build)
set -euo pipefail
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$SRC/build}"
cmake --build "$BUILD" -j2 --target selection_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/selection_bench" "${1:-1000}" "${2:-7}"

#!/usr/bin/env bash
# The wizard's start on the demo installation under the offscreen platform, a fresh process per
# round: process start to the logon window shown, and logon OK to page1 ready. Prints each round and
# the medians. Target: at most 0.3 s each.
#
#   bench/wizard_start.sh [ROUNDS]      BUILD=<build folder> (default build)
set -euo pipefail
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$SRC/build}"
cmake --build "$BUILD" -j2 --target wizard_start_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/wizard_start_bench" "${1:-7}"

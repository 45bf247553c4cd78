#!/usr/bin/env bash
# The look at the lines before writing (明細の確認) at full size against the export it previews: the
# same data sets as bench/export.sh (built once by export_bench make), the same process kind (both
# start the offscreen window system), alternating runs. The preview's time is until its window is up
# with its lines; afterwards every tab is scrolled to its last line and back, and its peak memory
# covers that too.
#
#   bench/preview.sh [N ...]      sizes in assets (default: 100000 1000000)
#
#   BUILD=<build folder>          default build (scripts/build's folder, with the windows)
#   BENCH_DATA=<folder>           where the data sets are built once and kept (default $BUILD/bench-data)
#   REPEAT=<runs>                 default 3
#
# Targets: the preview opens within 2 x the export's time and peaks at most 64 MB above it.
set -euo pipefail

SRC="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/common.sh
. "$SRC/bench/common.sh"
BUILD="${BUILD:-$SRC/build}"
BENCH_DATA="${BENCH_DATA:-$BUILD/bench-data}"
REPEAT="${REPEAT:-3}"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000)

for tool in /usr/bin/time bc; do
    command -v "$tool" >/dev/null || { echo "preview.sh: $tool is missing" >&2; exit 2; }
done
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target export_bench preview_bench >/dev/null
WORK="$(mktemp -d "${TMPDIR:-/tmp}/preview-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Runs a command under /usr/bin/time; prints its output's last line and "peak_kb".
timed() {
    /usr/bin/time -f %M -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || {
        echo "preview.sh: failed: $*" >&2
        cat "$WORK/err.txt" >&2
        exit 1
    }
    echo "$(tail -n 1 "$WORK/out.txt")|$(tail -n 1 "$WORK/time.txt")"
}

machine_line
for N in "${SIZES[@]}"; do
    DATA="$BENCH_DATA/$N"
    ensure_data_set "$N"
    DATAFILE="$(cat "$DATA/datafile.txt")"
    exports=() opens=() scrolls=() epeak=0 ppeak=0 lines=0
    # shellcheck disable=SC1091
    . "$DATA/env.sh"
    "$BUILD/preview_bench" export "$DATAFILE" "$WORK/link.xml" >/dev/null  # into the page cache
    for ((i = 1; i <= REPEAT; i++)); do
        rm -f "$WORK/link.xml"
        IFS='|' read -r line kb < <(timed "$BUILD/preview_bench" export "$DATAFILE" "$WORK/link.xml")
        exports+=("$(sed -E 's/^export ([0-9.]+) s.*/\1/' <<<"$line")")
        [ "$kb" -gt "$epeak" ] && epeak=$kb
        IFS='|' read -r line kb < <(timed "$BUILD/preview_bench" preview "$DATAFILE")
        opens+=("$(sed -E 's/.*opened after ([0-9.]+) s.*/\1/' <<<"$line")")
        scrolls+=("$(sed -E 's/.*scrolled ([0-9.]+) s.*/\1/' <<<"$line")")
        lines=$(sed -E 's/^preview ([0-9]+) lines.*/\1/' <<<"$line")
        [ "$kb" -gt "$ppeak" ] && ppeak=$kb
    done
    e=$(printf '%s\n' "${exports[@]}" | median)
    o=$(printf '%s\n' "${opens[@]}" | median)
    s=$(printf '%s\n' "${scrolls[@]}" | median)
    printf '%s assets, %s lines\n' "$N" "$lines"
    printf '  export runs:  %s\n' "$(printf '%.2f ' "${exports[@]}")"
    printf '  preview runs: %s\n' "$(printf '%.2f ' "${opens[@]}")"
    printf '  export (median)          %6.2f s   peak %6.1f MB\n' "$e" "$(echo "$epeak / 1024" | bc -l)"
    printf '  preview opened (median)  %6.2f s   %.2f x the export\n' "$o" "$(echo "$o / $e" | bc -l)"
    printf '  every tab to its end and back (median) %.2f s\n' "$s"
    printf '  preview peak memory      %6.1f MB   (%.1f MB above the export)\n' \
        "$(echo "$ppeak / 1024" | bc -l)" "$(echo "($ppeak - $epeak) / 1024" | bc -l)"
done
echo "load afterwards: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# The link-file export at full size: builds a data set of N assets (default 100000) with the fixture
# builder, runs the export on it, and in the same run reads the same rows with isql-fb (the builder's
# six queries, output to /dev/null) as the baseline. Prints both wall times, their ratio and the
# export's peak resident memory. Targets at 100,000 assets: ratio <= 1.5, peak <= 200 MB.
#
#   bench/export.sh [N]          BUILD=<build folder> (default build-bench, configured RelWithDebInfo)
set -euo pipefail

N="${1:-100000}"
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD:-$SRC/build-bench}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

for tool in isql-fb /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "export.sh: $tool is missing (packages firebird3.0-utils, time)" >&2; exit 2; }
done

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DRENDO_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target export_bench >/dev/null
BENCH="$BUILD/export_bench"

now() { date +%s.%N; }

echo "building a data set of $N assets ..."
t0=$(now)
"$BENCH" make "$WORK/inst" "$N"
t1=$(now)
printf 'data set built in %.1f s\n' "$(echo "$t1 - $t0" | bc -l)"
# shellcheck disable=SC1091
. "$WORK/inst/env.sh"
DATAFILE="$(cat "$WORK/inst/datafile.txt")"
USER_NAME="${RENDO_DEFAULT_DB_USER:-VORLIN}"
PASSWORD="${RENDO_DEFAULT_DB_PASSWORD:-brudex}"

ISQL=(isql-fb -q -ch SJIS_0208 -user "$USER_NAME" -password "$PASSWORD")
rows=$("${ISQL[@]}" "$DATAFILE" <<'SQL' | tr -dc '0-9'
SELECT COUNT(*) FROM KS_SISAN KS INNER JOIN KAMOKUMST K ON (KS.KCODE=K.KCODE);
SQL
)

# One untimed read first, so that both sides find the database in the page cache. The machine is
# shared, so each side runs REPEAT times, alternating, and the fastest run of each counts.
REPEAT="${REPEAT:-3}"
"${ISQL[@]}" -i "$WORK/inst/baseline.sql" "$DATAFILE" >/dev/null
OUT="$WORK/link.xml"
baseline=""
export_s=""
peak_kb=0
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
for ((i = 1; i <= REPEAT; i++)); do
    # Baseline: isql reading the rows of the six queries.
    t0=$(now)
    "${ISQL[@]}" -i "$WORK/inst/baseline.sql" "$DATAFILE" >/dev/null
    t1=$(now)
    b=$(echo "$t1 - $t0" | bc -l)
    baseline=$(min "$baseline" "$b")

    # The export, under /usr/bin/time for its peak memory.
    rm -f "$OUT"
    t0=$(now)
    /usr/bin/time -v -o "$WORK/time.txt" "$BENCH" export "$DATAFILE" "$OUT" >"$WORK/export.txt"
    t1=$(now)
    e=$(echo "$t1 - $t0" | bc -l)
    export_s=$(min "$export_s" "$e")
    kb=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$WORK/time.txt")
    [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
    printf 'run %d: isql %.2f s, export %.2f s (%s), peak %.1f MB\n' "$i" "$b" "$e" "$(cat "$WORK/export.txt")" \
        "$(echo "$kb / 1024" | bc -l)"
done
size=$(stat -c %s "$OUT")
lines=$(grep -o 'line="' "$OUT" | wc -l)

echo "assets in the register:        $rows (lines written: $lines)"
echo "export phases:                 $(cat "$WORK/export.txt")"
printf 'link file:                     %.1f MB\n' "$(echo "$size / 1048576" | bc -l)"
printf 'export wall time (best):       %.2f s\n' "$export_s"
printf 'baseline isql (best):          %.2f s\n' "$baseline"
printf 'ratio export / baseline:       %.2f (target <= 1.5)\n' "$(echo "$export_s / $baseline" | bc -l)"
printf 'export peak resident memory:   %.1f MB (target <= 200)\n' "$(echo "$peak_kb / 1024" | bc -l)"

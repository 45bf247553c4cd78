#!/usr/bin/env bash
# The link-file export at full size, end to end with rendo-cli (logon, opening the data set with the
# wizard's checks, export, release), against the two floors it cannot beat: a program that runs the
# builder's six queries and fetches their rows, nothing else (the reading), and dd writing as many
# bytes as the link file has into a new file in the same folder and flushing them to disk (the
# writing). With the reading and the writing on two cores side by side, rendo-cli can come near the
# larger of the two, not their sum; the ratio to that larger one is printed. isql-fb reading the same
# rows is shown beside them. For each size the programs run REPEAT times, alternating, and the medians
# count; every ratio comes from the same run. Peak resident memory of rendo-cli is the highest of its
# runs, shown beside the fetch-only program's: with the embedded engine both include the engine's page
# cache and sort buffers, which grow with the register up to the engine's own limits.
#
# rendo-cli's own steps (process start, installation checks, logon, opening, export, release, log-off,
# the end) are shown as medians: the fixed cost of a run is what a small data set takes end to end.
#
#   bench/export.sh [N ...]      sizes in assets (default: 100 100000 1000000)
#
#   BUILD=<build folder>         default build-bench (configured RelWithDebInfo, no windows)
#   BENCH_DATA=<folder>          where the data sets are built once and kept (default $BUILD/bench-data);
#                                delete a size's folder to build it again
#   REPEAT=<runs>                default 5
#   ISQL=0                       leave isql-fb out
#   ONE_THREAD=1                 also run rendo-cli with its writer thread off (RENDO_EXPORT_WRITER_THREAD=0),
#                                alternating with the others, to see what the second thread gains
#   CPUS=<list>                  every program runs on these processors only (taskset), e.g. CPUS=0,1 for
#                                the figures of a two-core machine on a larger one
#
# Targets: rendo-cli at most 1.3 x max(reading, writing) plus the fixed cost; a small data set at most
# 0.3 s end to end; peak memory within 16 MB of the reading's.
set -euo pipefail

if [ -n "${CPUS:-}" ]; then
    command -v taskset >/dev/null || { echo "export.sh: taskset is missing (package util-linux)" >&2; exit 2; }
    exec env -u CPUS taskset -c "$CPUS" "$0" "$@"
fi

SRC="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=bench/common.sh
. "$SRC/bench/common.sh"
BUILD="${BUILD:-$SRC/build-bench}"
BENCH_DATA="${BENCH_DATA:-$BUILD/bench-data}"
REPEAT="${REPEAT:-5}"
ISQL_ON="${ISQL:-1}"
ONE_THREAD="${ONE_THREAD:-0}"
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100 100000 1000000)

for tool in /usr/bin/time bc dd; do
    command -v "$tool" >/dev/null || { echo "export.sh: $tool is missing" >&2; exit 2; }
done
if [ "$ISQL_ON" = 1 ] && ! command -v isql-fb >/dev/null; then
    echo "export.sh: isql-fb is missing (package firebird3.0-utils); ISQL=0 leaves it out" >&2
    exit 2
fi

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$SRC" -B "$BUILD" -G Ninja -DRENDO_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j2 --target export_bench rendo-cli >/dev/null
BENCH="$BUILD/export_bench"
CLI="$BUILD/rendo-cli"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/export-bench.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }
max() { echo "if ($1 > $2) $1 else $2" | bc -l; }
# Runs a command under /usr/bin/time; prints "seconds peak_kb".
timed() {
    local t0 t1
    t0=$(now)
    /usr/bin/time -f %M -o "$WORK/time.txt" "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || {
        echo "export.sh: failed: $*" >&2
        cat "$WORK/err.txt" >&2
        exit 1
    }
    t1=$(now)
    echo "$(echo "$t1 - $t0" | bc -l) $(tail -n 1 "$WORK/time.txt")"
}

machine_line
declare -A PEAK
FIXED=""
for N in "${SIZES[@]}"; do
    DATA="$BENCH_DATA/$N"
    ensure_data_set "$N"
    DATAFILE="$(cat "$DATA/datafile.txt")"
    FOLDER="$(dirname "$DATAFILE")"
    OUT="$WORK/link.xml"
    ISQL_CMD=(isql-fb -q -ch SJIS_0208 -user "${RENDO_DEFAULT_DB_USER:-VORLIN}"
              -password "${RENDO_DEFAULT_DB_PASSWORD:-brudex}" -i "$DATA/baseline.sql" -o /dev/null "$DATAFILE")
    DD_OUT="$(dirname "$OUT")/dd.bin"
    fetch=() cli=() cli1=() isql=() write=()
    peak=0 fpeak=0
    (
        # shellcheck disable=SC1091
        . "$DATA/env.sh"
        # One untimed pass of each first, so that every run finds the database in the page cache.
        "$BENCH" fetch "$DATAFILE" >/dev/null
        RENDO_OPERATOR_PASSWORD="" "$CLI" --operator 99 --output "$OUT" "$FOLDER" >/dev/null
        rows=$("$BENCH" fetch "$DATAFILE" | tr -dc '0-9')
        # The file has no line breaks: one line per tag, for a streaming count.
        lines=$(tr '>' '\n' <"$OUT" | grep -c 'line="')
        bytes=$(stat -c %s "$OUT")
        printf '%s assets: %s rows, %s lines, link file %.1f MB\n' "$N" "$rows" "$lines" \
            "$(echo "$bytes / 1048576" | bc -l)"
        for ((i = 1; i <= REPEAT; i++)); do
            read -r s kb < <(timed "$BENCH" fetch "$DATAFILE")
            echo "fetch $s $kb"
            read -r s _ < <(timed dd if=/dev/zero of="$DD_OUT" bs=1M count="$bytes" iflag=count_bytes conv=fsync)
            echo "write $s"
            # The file system frees a deleted file's blocks on the disk (discard) when it commits:
            # done here, before the next run, not in the middle of it.
            rm -f "$DD_OUT" "$OUT"
            sync
            read -r s kb < <(RENDO_CLI_PHASES=1 RENDO_OPERATOR_PASSWORD="" \
                timed "$CLI" --operator 99 --output "$OUT" "$FOLDER")
            echo "cli $s $kb"
            # The steps rendo-cli reports; what is left of the whole is process start and exit.
            awk -v total="$s" '$1 == "phase" { print "phase", $2, $3; sum += $3 }
                               END { print "phase process_start_and_exit", total - sum }' "$WORK/err.txt"
            if [ "$ONE_THREAD" = 1 ]; then
                rm -f "$OUT"
                sync
                read -r s _ < <(RENDO_EXPORT_WRITER_THREAD=0 RENDO_OPERATOR_PASSWORD="" \
                    timed "$CLI" --operator 99 --output "$OUT" "$FOLDER")
                echo "cli1 $s"
            fi
            if [ "$ISQL_ON" = 1 ]; then
                read -r s _ < <(timed "${ISQL_CMD[@]}")
                echo "isql $s"
            fi
        done
    ) >"$WORK/runs.txt"
    head -n 1 "$WORK/runs.txt"
    while read -r what s kb; do
        case "$what" in
            fetch) fetch+=("$s"); [ "$kb" -gt "$fpeak" ] && fpeak=$kb ;;
            write) write+=("$s") ;;
            cli) cli+=("$s"); [ "$kb" -gt "$peak" ] && peak=$kb ;;
            cli1) cli1+=("$s") ;;
            isql) isql+=("$s") ;;
        esac
    done < <(tail -n +2 "$WORK/runs.txt" | grep -v '^phase ')
    f=$(printf '%s\n' "${fetch[@]}" | median)
    w=$(printf '%s\n' "${write[@]}" | median)
    c=$(printf '%s\n' "${cli[@]}" | median)
    m=$(max "$f" "$w")
    printf '  fetch-only runs:  %s\n' "$(printf '%.2f ' "${fetch[@]}")"
    printf '  dd runs:          %s\n' "$(printf '%.2f ' "${write[@]}")"
    printf '  rendo-cli runs:   %s\n' "$(printf '%.2f ' "${cli[@]}")"
    printf '  fetch-only (median)   %6.2f s   the reading\n' "$f"
    printf '  dd with fsync         %6.2f s   the writing of as many bytes (disk share)\n' "$w"
    if [ "$ISQL_ON" = 1 ]; then
        printf '  isql-fb (median)      %6.2f s\n' "$(printf '%s\n' "${isql[@]}" | median)"
    fi
    printf '  rendo-cli (median)    %6.2f s   %.2f x fetch-only, %.2f x max(reading, writing)\n' "$c" \
        "$(echo "$c / $f" | bc -l)" "$(echo "$c / $m" | bc -l)"
    if [ -n "$FIXED" ]; then
        printf '  without the fixed cost (%.2f s): %.2f x max(reading, writing)\n' "$FIXED" \
            "$(echo "($c - $FIXED) / $m" | bc -l)"
    fi
    printf '  rendo-cli steps (median s):'
    while read -r name; do
        printf ' %s %.3f,' "$name" "$(grep "^phase $name " "$WORK/runs.txt" | awk '{ print $3 }' | median)"
    done < <(grep '^phase ' "$WORK/runs.txt" | awk '!seen[$2]++ { print $2 }')
    echo
    # A small data set's time end to end is the fixed cost of a run.
    if [ "$N" -le 1000 ]; then FIXED=$c; fi
    if [ "$ONE_THREAD" = 1 ]; then
        c1=$(printf '%s\n' "${cli1[@]}" | median)
        printf '  one-thread runs:  %s\n' "$(printf '%.2f ' "${cli1[@]}")"
        printf '  rendo-cli, one thread %6.2f s   %.2f x fetch-only\n' "$c1" "$(echo "$c1 / $f" | bc -l)"
    fi
    printf '  rendo-cli peak memory %6.1f MB   (fetch-only %.1f MB: rendo-cli holds %.1f MB more)\n' \
        "$(echo "$peak / 1024" | bc -l)" "$(echo "$fpeak / 1024" | bc -l)" "$(echo "($peak - $fpeak) / 1024" | bc -l)"
    PEAK[$N]=$peak
done
if [ -n "${PEAK[100000]:-}" ] && [ -n "${PEAK[1000000]:-}" ]; then
    printf 'peak memory 1,000,000 / 100,000 assets: %.2f\n' "$(echo "${PEAK[1000000]} / ${PEAK[100000]}" | bc -l)"
fi
echo "load afterwards: $(cut -d' ' -f1-3 /proc/loadavg)"

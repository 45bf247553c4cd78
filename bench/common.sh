# What the export and preview benches share; sourced, not run.

# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "machine: ..." with the load at the start; the figures mean little on a busy machine.
machine_line() { echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"; }

# The data set of N assets under BENCH_DATA, built once by export_bench (in BUILD) and kept.
ensure_data_set() {
    local n=$1 data="$BENCH_DATA/$1"
    if [ ! -f "$data/datafile.txt" ]; then
        echo "building a data set of $n assets in $data ..."
        rm -rf "$data"
        mkdir -p "$BENCH_DATA"
        "$BUILD/export_bench" make "$data" "$n"
    fi
}

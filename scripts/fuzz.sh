#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...] — builds the fuzz targets of fuzz/ with clang and
# -fsanitize=fuzzer,address,undefined into build-fuzz/, then runs every target (or those named)
# for SECONDS each (default 60), six at a time, and prints one line per target.
# Each run starts from the target's seed corpus (fuzz/corpus/NAME/) and keeps the inputs it adds in
# build-fuzz/corpus/NAME/. A finding stops its target and is saved in fuzz/findings/NAME/, where
# scripts/test.sh replays it until it is fixed; move the fixed input into the corpus.
# An input that takes over 10 s or a process above 1 GiB is a finding too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
parallel=6

"$top/scripts/install-deps.sh" fuzz
dir="$top/build-fuzz"
[ -f "$dir/CMakeCache.txt" ] || CC=clang CXX=clang++ cmake -S "$top" -B "$dir" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLPOST_FUZZ=ON -DQUILLPOST_SANITIZE=ON \
    -DQUILLPOST_TESTS=OFF -DQUILLPOST_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" --target fuzzers -j 8 >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$top"/fuzz/*_fuzzer.cpp; do
        name=$(basename "$source" _fuzzer.cpp)
        targets+=("$name")
    done
fi

run() {
    local name=$1
    mkdir -p "$dir/corpus/$name" "$top/fuzz/findings/$name"
    "$dir/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$top/fuzz/findings/$name/" \
        "$dir/corpus/$name" "$top/fuzz/corpus/$name" >"$dir/logs/$name.log" 2>&1 || true
    # An empty findings folder is no finding; git keeps no empty folders either.
    rmdir "$top/fuzz/findings/$name" 2>/dev/null || true
}

mkdir -p "$dir/logs"
for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done
    run "$name" &
done
wait

status=0
for name in "${targets[@]}"; do
    log="$dir/logs/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    edges=$({ grep -o 'cov: [0-9]*' "$log" || true; } | tail -1 | cut -d' ' -f2)
    findings=$({ find "$top/fuzz/findings/$name" -type f 2>/dev/null || true; } | wc -l)
    [ "$findings" -eq 0 ] || status=1
    printf '%-16s %10s executions %8s/s %6s edges covered %3s findings\n' \
        "$name" "${runs:-?}" "${speed:-?}" "${edges:-?}" "$findings"
done
rmdir "$top/fuzz/findings" 2>/dev/null || true
exit $status

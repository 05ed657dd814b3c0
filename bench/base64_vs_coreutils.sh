#!/usr/bin/env bash
# Encodes and wraps one 100 MiB file with the system's `base64 -w 76` and with Quillpost's
# composer, in the same run, and prints wall time and peak memory of each.
# Usage: bench/base64_vs_coreutils.sh [BUILD_DIR] [RUNS]   (BUILD_DIR built with Release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
runs=${2:-5}
compose="$build/bench/compose_peak_memory"
benchmark="$build/bench/base64_benchmark"
for tool in "$compose" "$benchmark"; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets in $build" >&2; exit 1; }
done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file="$folder/attachment.bin"
head -c $((100 << 20)) /dev/urandom >"$file"
cat "$file" >/dev/null  # both read it from the page cache

measure() {  # label, command...: one line per run with seconds and peak resident kilobytes
    local label=$1
    shift
    for ((run = 1; run <= runs; run++)); do
        /usr/bin/time -f "$label: %e s, user %U s, system %S s, peak %M KiB" "$@" >/dev/null
    done
}

measure "base64 -w 76           " base64 -w 76 "$file"
measure "ComposeMessage (process)" "$compose" "$file"
QUILLPOST_BENCH_FILE=$file "$benchmark" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true

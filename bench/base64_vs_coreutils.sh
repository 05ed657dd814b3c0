#!/usr/bin/env bash
# Composes a message with one 100 MiB attachment (quillpost-send --print-message to /dev/null)
# and encodes the same file with the system's `base64 -w 76`, in pairs, one right after the other:
# min, median and max of both times and of their ratio, and the composer's peak memory. Then the
# Google benchmarks of the Base64 routines on the same file.
# Goals: the median ratio at most 0.5; peak memory at most the message's size plus 20 MiB.
# Usage: bench/base64_vs_coreutils.sh [BUILD_DIR] [PAIRS]   (BUILD_DIR built with Release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
pairs=${2:-5}
sender="$build/cli/quillpost-send"
benchmark="$build/bench/base64_benchmark"
for tool in "$sender" "$benchmark" /usr/bin/time; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets in $build" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$top/bench/pairs.sh"
file="$work/attachment.bin"
head -c $((100 << 20)) /dev/urandom >"$file"

compose=("$sender" --print-message --no-settings --to bench@example.org --subject "Benchmark"
    --body "A large attachment follows." --attach "$file")
coreutils=(base64 -w 76 "$file")
message_bytes=$("${compose[@]}" | wc -c)
run_pairs compose coreutils
report_pairs "composing 100 MiB" "base64 -w 76" 0.5
goal_kib=$((message_bytes / 1024 + 20 * 1024))
printf '  peak memory %d KiB for a %d-byte message (goal at most %d KiB: %s)\n' "$ours_peak" \
    "$message_bytes" "$goal_kib" "$( ((ours_peak <= goal_kib)) && echo met || echo missed)"

QUILLPOST_BENCH_FILE=$file "$benchmark" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true

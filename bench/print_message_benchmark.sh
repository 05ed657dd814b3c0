#!/usr/bin/env bash
# Wall time and peak memory of `quillpost-send --print-message` with a 100 MiB attachment.
# Usage: bench/print_message_benchmark.sh [path/to/quillpost-send]
# (default: the Release build in build-bench/, made by scripts/bench.sh).
# Goal: peak memory at most 1.5 times the message size plus 20 MiB.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
[ -x "$sender" ] || { echo "no quillpost-send at $sender (build it with -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/attachment.bin"

/usr/bin/time -v -o "$work/time.txt" "$sender" --print-message --no-settings \
    --to bench@example.org --subject "Benchmark" --body "A large attachment follows." \
    --attach "$work/attachment.bin" >"$work/message.eml"

message_bytes=$(stat -c %s "$work/message.eml")
wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
peak_kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
goal_kib=$((message_bytes * 3 / 2 / 1024 + 20 * 1024))

awk -v b="$message_bytes" 'BEGIN { printf "message:      %d bytes (%.1f MiB)\n", b, b / 1048576 }'
printf 'wall time:    %s\n' "$wall"
printf 'peak memory:  %d KiB (goal at most %d KiB)\n' "$peak_kib" "$goal_kib"
if [ "$peak_kib" -le "$goal_kib" ]; then echo "memory goal: met"; else echo "memory goal: missed"; fi

#!/usr/bin/env bash
# The compose window's longest event-loop stall while it sends a message with a 500 MiB
# attachment to bench's fast sink on 127.0.0.1, over several runs: min, median and max.
# Goal: the median at most 50 ms.
# Usage: bench/window_stall_benchmark.sh [BUILD_DIR] [RUNS]   (BUILD_DIR built with Release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
runs=${2:-5}
size_mib=${SIZE_MIB:-500}
program="$build/bench/window_stall_benchmark"
fast_sink="$build/bench/fast_smtp_sink"
for tool in "$program" "$fast_sink"; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets in $build" >&2; exit 1; }
done

work=$(mktemp -d)
sink_pid=
cleanup() {
    [ -n "$sink_pid" ] && { kill "$sink_pid" 2>/dev/null; wait "$sink_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
source "$top/bench/pairs.sh"

coproc FAST_SINK { exec "$fast_sink" 0; }
sink_pid=$FAST_SINK_PID
read -r port <&"${FAST_SINK[0]}"
head -c $((size_mib << 20)) /dev/urandom >"$work/attachment.bin"

# The settings store of a home of its own, never the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export QT_QPA_PLATFORM=offscreen
stalls=()
for ((run = 1; run <= runs; run++)); do
    line=$("$program" "$port" "$work/attachment.bin" 2>"$work/err.txt") ||
        { echo "the send failed: $line $(cat "$work/err.txt")" >&2; exit 1; }
    echo "  run $run: $line"
    stalls+=("$(sed 's/longest stall \([0-9.]*\) ms.*/\1/' <<<"$line")")
done
read -r low median high < <(min_median_max "${stalls[@]}")
echo "  longest stall with a $size_mib MiB attachment, min/median/max of $runs runs: $low $median $high ms" \
    "(goal at most 50: $(awk -v m="$median" 'BEGIN { print m <= 50 ? "met" : "missed" }'))"

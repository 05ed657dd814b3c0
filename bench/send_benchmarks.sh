#!/usr/bin/env bash
# Sends messages with quillpost-send, with curl (uploading the same message prebuilt by
# quillpost-send --print-message) and with swaks --attach, to two sinks on 127.0.0.1: postfix's
# smtp-sink, whose own CPU limits large messages, and bench's fast_smtp_sink, which does not, so
# that the senders themselves are measured. Quillpost and curl run in pairs, one right after the
# other; each line gives min, median and max of both times and of their ratio
# (quillpost-send / curl), and quillpost-send's largest peak memory.
# Goals (on the median ratio): smtp-sink at most 1.0 (the sink is then the only limit); the fast
# sink at most 0.5 for 100 MiB and more; a small message at most 0.7; peak memory at most the
# message's size plus 20 MiB.
# Usage: bench/send_benchmarks.sh [path/to/quillpost-send] [path/to/fast_smtp_sink]
#   (default: build-bench/, made by scripts/bench.sh). PAIRS (5), SIZES_MIB ("10 100 500"),
#   SWAKS_RUNS (3) and SWAKS_MAX_MIB (100: swaks takes half a minute for 500 MiB) change what runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
fast_sink=${2:-$top/build-bench/bench/fast_smtp_sink}
pairs=${PAIRS:-5}
sizes=${SIZES_MIB:-10 100 500}
swaks_runs=${SWAKS_RUNS:-3}
swaks_max_mib=${SWAKS_MAX_MIB:-100}
for tool in "$sender" "$fast_sink" /usr/bin/time /usr/sbin/smtp-sink /usr/bin/curl /usr/bin/swaks \
    /usr/bin/python3; do
    [ -x "$tool" ] || { echo "needs $tool (build-bench is made by scripts/bench.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
sink_pids=()
cleanup() {
    for pid in "${sink_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
source "$top/bench/pairs.sh"

smtp_sink_port=$(free_port)
sink_user=()
[ "$(id -u)" -eq 0 ] && sink_user=(-u nobody)
/usr/sbin/smtp-sink "${sink_user[@]}" "127.0.0.1:$smtp_sink_port" 100 &
sink_pids+=($!)
coproc FAST_SINK { exec "$fast_sink" 0; }
sink_pids+=("$FAST_SINK_PID")
read -r fast_sink_port <&"${FAST_SINK[0]}"
wait_for_port "$smtp_sink_port"
wait_for_port "$fast_sink_port"

from=bench@example.org
to=sink@example.org

# One case against one sink: $1 sink name, $2 port, $3 label, $4 goal (may be empty), then the
# attachment and its size in MiB, if any.
send_case() {
    local sink=$1 port=$2 label=$3 goal=$4 attachment=${5:-} size_mib=${6:-0}
    local attach=()
    [ -n "$attachment" ] && attach=(--attach "$attachment")
    local quillpost=("$sender" --no-settings --quiet --server 127.0.0.1 --port "$port" --login ""
        --from "$from" --to "$to" --subject "Benchmark" --body "An attachment follows." "${attach[@]}")
    "${quillpost[@]}" --print-message >"$work/message.eml"
    local message_bytes
    message_bytes=$(stat -c %s "$work/message.eml")
    local curl=(curl -sS "smtp://127.0.0.1:$port" --mail-from "$from" --mail-rcpt "$to"
        -T "$work/message.eml")
    run_pairs quillpost curl
    report_pairs "$sink, $label" curl "$goal"
    local goal_kib=$((message_bytes / 1024 + 20 * 1024))
    printf '  %-30s quillpost-send peak %d KiB for a %d-byte message (goal at most %d KiB: %s)\n' \
        "" "$ours_peak" "$message_bytes" "$goal_kib" "$( ((ours_peak <= goal_kib)) && echo met || echo missed)"
    if [ -n "$attachment" ] && ((swaks_runs > 0 && size_mib <= swaks_max_mib)); then
        local swaks_times=() i
        for ((i = 0; i < swaks_runs; i++)); do
            timed_run swaks --server 127.0.0.1 --port "$port" --from "$from" --to "$to" \
                --attach "$attachment" --suppress-data
            swaks_times+=("$wall")
        done
        printf '  %-30s swaks --attach %s s (min median max of %d)\n' "" \
            "$(min_median_max "${swaks_times[@]}")" "$swaks_runs"
    fi
}

for size in $sizes; do
    head -c $((size << 20)) /dev/urandom >"$work/attachment-$size.bin"
done
echo "quillpost-send against curl -T (the same message prebuilt), $pairs pairs each, times in seconds"
for sink in smtp-sink fast-sink; do
    port=$smtp_sink_port
    [ "$sink" = fast-sink ] && port=$fast_sink_port
    send_case "$sink" "$port" "small message" 0.7
    for size in $sizes; do
        goal=1.0
        if [ "$sink" = fast-sink ]; then
            goal=$( ((size >= 100)) && echo 0.5 || echo "")
        fi
        send_case "$sink" "$port" "$size MiB attachment" "$goal" "$work/attachment-$size.bin" "$size"
    done
done

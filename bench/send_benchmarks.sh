#!/usr/bin/env bash
# Sends a message with a 50 MiB attachment to postfix's smtp-sink on 127.0.0.1 with quillpost-send,
# with curl (uploading the same message prebuilt) and with swaks --attach, in the same run: wall
# time and peak memory of each (median of the runs). Then a small message end to end, several
# times. Goals: quillpost-send at most 1.2 times curl's time; peak memory at most 1.5 times the
# message size plus 20 MiB; a small message in under 20 ms.
# Usage: bench/send_benchmarks.sh [path/to/quillpost-send] (default: build-bench/, made by scripts/bench.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
runs=${RUNS:-5}
small_runs=${SMALL_RUNS:-20}
[ -x "$sender" ] || { echo "no quillpost-send at $sender (build it with -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
for tool in /usr/bin/time /usr/sbin/smtp-sink /usr/bin/curl /usr/bin/swaks /usr/bin/python3; do
    [ -x "$tool" ] || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
sink_pid=
cleanup() {
    if [ -n "$sink_pid" ]; then kill "$sink_pid" 2>/dev/null; wait "$sink_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sink_user=()
[ "$(id -u)" -eq 0 ] && sink_user=(-u nobody)
/usr/sbin/smtp-sink "${sink_user[@]}" "127.0.0.1:$port" 100 &
sink_pid=$!
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/attachment.bin"
from=bench@example.org
to=sink@example.org
quillpost=("$sender" --no-settings --quiet --server 127.0.0.1 --port "$port" --login ""
    --from "$from" --to "$to" --subject "Benchmark" --body "A large attachment follows.")
"${quillpost[@]}" --print-message --attach "$work/attachment.bin" >"$work/message.eml"
message_bytes=$(stat -c %s "$work/message.eml")

. "$top/bench/measure.sh"

read -r q_wall q_peak < <(measure "${quillpost[@]}" --attach "$work/attachment.bin")
# Composing alone, to tell it from sending: curl's message is prebuilt.
read -r p_wall p_peak < <(measure "${quillpost[@]}" --print-message --attach "$work/attachment.bin")
read -r c_wall c_peak < <(measure curl -sS "smtp://127.0.0.1:$port" --mail-from "$from" \
    --mail-rcpt "$to" -T "$work/message.eml")
read -r s_wall s_peak < <(measure swaks --server 127.0.0.1 --port "$port" --from "$from" \
    --to "$to" --attach "$work/attachment.bin" --suppress-data)

goal_kib=$((message_bytes * 3 / 2 / 1024 + 20 * 1024))
echo "message with a 50 MiB attachment: $message_bytes bytes; median of $runs runs against smtp-sink on 127.0.0.1:$port"
printf '  %-16s %8s s %10s KiB peak\n' quillpost-send "$q_wall" "$q_peak" \
    "  composing only" "$p_wall" "$p_peak" curl "$c_wall" "$c_peak" "swaks --attach" "$s_wall" "$s_peak"
awk -v q="$q_wall" -v c="$c_wall" 'BEGIN { r = c > 0 ? q / c : 0;
    printf "  time against curl: %.2f (goal at most 1.2): %s\n", r, r <= 1.2 ? "met" : "missed" }'
echo "  peak memory goal: at most $goal_kib KiB: $([ "$q_peak" -le "$goal_kib" ] && echo met || echo missed)"

# A small message end to end, process start included.
small=()
for _ in $(seq "$small_runs"); do
    start=$(date +%s%N)
    "${quillpost[@]}"
    small+=($(( ($(date +%s%N) - start) / 1000 )))
done
printf '%s\n' "${small[@]}" | sort -n | awk -v n="$small_runs" '{ v[NR] = $1 / 1000 } END {
    printf "small message, %d runs: min %.1f ms, median %.1f ms, max %.1f ms (goal under 20 ms): %s\n",
        n, v[1], v[int((NR + 1) / 2)], v[NR], v[int((NR + 1) / 2)] < 20 ? "met" : "missed" }'

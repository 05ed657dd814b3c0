#!/usr/bin/env bash
# Sends a message with a 100 MiB attachment over SSL/TLS (implicit TLS) with quillpost-send and
# with curl --ssl-reqd (uploading the same message prebuilt) to the same TLS server on 127.0.0.1
# in the same run: socat terminating TLS with the test certificate in front of postfix's
# smtp-sink, in pairs (bench/pairs.sh), and quillpost-send composing alone. Goals: quillpost-send
# at most 1.1 times curl's time (median ratio); peak memory at most 1.5 times the message size
# plus 20 MiB.
# Usage: bench/tls_send_benchmark.sh [path/to/quillpost-send] (default: build-bench/, made by
#   scripts/bench.sh). PAIRS (5) changes how many pairs run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
pairs=${PAIRS:-5}
[ -x "$sender" ] || { echo "no quillpost-send at $sender (build it with -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
for tool in /usr/bin/time /usr/sbin/smtp-sink /usr/bin/socat /usr/bin/curl /usr/bin/openssl /usr/bin/python3; do
    [ -x "$tool" ] || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source "$top/bench/pairs.sh"

"$top/test_support/make_test_certificates.sh" "$work/certificates"
sink_port=$(free_port)
sink_user=()
[ "$(id -u)" -eq 0 ] && sink_user=(-u nobody)
/usr/sbin/smtp-sink "${sink_user[@]}" "127.0.0.1:$sink_port" 100 &
pids+=($!)
wait_for_port "$sink_port"
port=$(free_port)
/usr/bin/socat "OPENSSL-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork,verify=0,cert=$work/certificates/localhost.pem,key=$work/certificates/localhost.key" \
    "TCP:127.0.0.1:$sink_port" 2>/dev/null &
pids+=($!)
wait_for_port "$port"

head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/attachment.bin"
from=bench@example.org
to=sink@example.org
quillpost=("$sender" --no-settings --quiet --server 127.0.0.1 --port "$port" --login ""
    --tls ssl --cafile "$work/certificates/ca.pem"
    --from "$from" --to "$to" --subject "Benchmark" --body "A large attachment follows.")
"${quillpost[@]}" --print-message --attach "$work/attachment.bin" >"$work/message.eml"
message_bytes=$(stat -c %s "$work/message.eml")

sending=("${quillpost[@]}" --attach "$work/attachment.bin")
curl=(curl -sS --ssl-reqd --cacert "$work/certificates/ca.pem" "smtps://127.0.0.1:$port"
    --mail-from "$from" --mail-rcpt "$to" -T "$work/message.eml")
echo "message with a 100 MiB attachment: $message_bytes bytes; $pairs pairs over SSL/TLS to socat + smtp-sink on 127.0.0.1:$port, times in seconds"
run_pairs sending curl
report_pairs "SSL/TLS, 100 MiB attachment" "curl --ssl-reqd" 1.1
# Composing alone, to tell it from sending: curl's message is prebuilt.
composing=()
for ((i = 0; i < pairs; i++)); do
    timed_run "${quillpost[@]}" --print-message --attach "$work/attachment.bin"
    composing+=("$wall")
done
printf '  %-30s ours %s s (min median max of %d)\n' "composing only" "$(min_median_max "${composing[@]}")" "$pairs"
goal_kib=$((message_bytes * 3 / 2 / 1024 + 20 * 1024))
printf '  %-30s quillpost-send peak %d KiB (goal at most %d KiB: %s)\n' "" "$ours_peak" "$goal_kib" \
    "$( ((ours_peak <= goal_kib)) && echo met || echo missed)"

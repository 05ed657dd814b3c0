#!/usr/bin/env bash
# Builds the Release benchmarks and runs them all, each beside the peer it is measured against.
# Figures depend on the machine and its load: compare lines of one run, not runs of two days.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" bench
bench="$top/build-bench/bench"

echo "== Composing 100 MiB, against base64 -w 76"
"$top/bench/base64_vs_coreutils.sh" "$top/build-bench"
echo "== Notification dispatch, 10 against 10,000 registered sockets"
"$bench/dispatch_benchmark"
echo "== SendData against a plain blocking send loop"
"$bench/send_benchmark"
echo "== quillpost-send against servers that flood it with replies"
"$top/bench/reply_flood_memory.sh"
echo "== quillpost-send's peak memory for large attachments, and the size rule"
"$top/bench/attachment_memory.sh"
echo "== quillpost-send against curl and swaks, to smtp-sink and to the fast sink"
"$top/bench/send_benchmarks.sh"
echo "== quillpost-send against curl over SSL/TLS"
"$top/bench/tls_send_benchmark.sh"
echo "== quillpost-send against curl and msmtp over a delayed link to postfix with PIPELINING"
"$top/bench/latency_benchmark.sh"
echo "== The compose window's longest stall while it sends a 500 MiB attachment"
"$top/bench/window_stall_benchmark.sh" "$top/build-bench"

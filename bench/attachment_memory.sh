#!/usr/bin/env bash
# Peak memory of quillpost-send for large attachments, against the size rule: a message is held
# whole in memory while it goes out, and one over the limit (2 GiB, or the memory the machine can
# give) is refused from the files' sizes before anything is read. Each case prints the composed
# size, the peak resident memory and the first line of stderr:
#   1 GiB (random bytes): composed with --print-message, and sent to bench's fast_smtp_sink;
#   5 GiB and 20 GiB (sparse files): refused at once.
# Goals: the 1 GiB message peaks at most 20 MiB above its composed size (the file's bytes are read
# in blocks, never held whole beside the Base64); a refusal peaks below 20 MiB.
# Usage: bench/attachment_memory.sh [path/to/quillpost-send] [path/to/fast_smtp_sink]
#   (default: build-bench/, made by scripts/bench.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
fast_sink=${2:-$top/build-bench/bench/fast_smtp_sink}
for tool in "$sender" "$fast_sink" /usr/bin/time; do
    [ -x "$tool" ] || { echo "needs $tool (build-bench is made by scripts/bench.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
sink_pid=
cleanup() {
    [ -n "$sink_pid" ] && { kill "$sink_pid" 2>/dev/null; wait "$sink_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

coproc SINK { exec "$fast_sink" 0; }
sink_pid=$SINK_PID
read -r port <&"${SINK[0]}"

met=yes
# Runs quillpost-send with the attachment and the options after it; $1 label, $2 attachment, $3
# the composed size in KiB the peak is measured against (0 for a refusal).
measure() {
    local label=$1 attachment=$2 composed=$3 status
    shift 3
    /usr/bin/time -v -o "$work/time.txt" "$sender" --no-settings --quiet --server 127.0.0.1 \
        --port "$port" --login "" --from bench@example.org --to sink@example.org \
        --subject Benchmark --body "An attachment follows." --attach "$attachment" "$@" \
        >"$work/out.eml" 2>"$work/err.txt" && status=0 || status=$?
    local kib
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    local over=$((kib - composed))
    printf '%-26s composed %8d KiB, peak %8d KiB (%+d KiB), exit %d %s\n' "$label:" "$composed" \
        "$kib" "$over" "$status" "$(head -n 1 "$work/err.txt")"
    [ "$over" -le $((20 * 1024)) ] || met=no
}

head -c $((1 << 30)) /dev/urandom >"$work/1g.bin"
truncate -s 5G "$work/5g.bin"
truncate -s 20G "$work/20g.bin"
"$sender" --no-settings --login "" --to sink@example.org --attach "$work/1g.bin" --print-message \
    >"$work/1g.eml"
composed=$(($(stat -c %s "$work/1g.eml") / 1024))
rm "$work/1g.eml"
measure "1 GiB, --print-message" "$work/1g.bin" "$composed" --print-message
measure "1 GiB, sent" "$work/1g.bin" "$composed"
measure "5 GiB sparse, refused" "$work/5g.bin" 0
measure "20 GiB sparse, refused" "$work/20g.bin" 0
if [ "$met" = yes ]; then echo "memory goal: met"; else echo "memory goal: missed"; fi

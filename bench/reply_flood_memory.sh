#!/usr/bin/env bash
# Peak memory and wall time of quillpost-send against servers that flood it: a greeting of 64 MiB
# without a line end, and 256 MiB of continuation lines, beside a refused greeting as the baseline.
# Usage: bench/reply_flood_memory.sh [path/to/quillpost-send]
# (default: the Release build in build-bench/, made by scripts/bench.sh).
# Goal: each flood ends with "Ответ сервера слишком длинный" at most 20 MiB above the baseline.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
[ -x "$sender" ] || { echo "no quillpost-send at $sender (build it with -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "peak_kib wall first-line-of-stderr" for one run against the peer in the given mode.
measure() {
    coproc peer { /usr/bin/python3 -u "$top/bench/misbehaving_smtp_peer.py" "$1"; }
    local port
    read -r port <&"${peer[0]}"
    /usr/bin/time -v -o "$work/time.txt" "$sender" --no-settings --quiet --server 127.0.0.1 \
        --port "$port" --to bench@example.org 2>"$work/err.txt" || true
    wait "$peer_PID" 2>/dev/null || true
    echo "$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")" \
        "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")" \
        "$(head -n 1 "$work/err.txt")"
}

read -r base_kib base_wall base_text <<<"$(measure refusal)"
printf 'baseline:      %d KiB, %s (%s)\n' "$base_kib" "$base_wall" "$base_text"
met=yes
for mode in greeting continuation; do
    read -r kib wall text <<<"$(measure "$mode")"
    printf '%-14s %d KiB (+%d KiB), %s (%s)\n' "$mode:" "$kib" $((kib - base_kib)) "$wall" "$text"
    [ $((kib - base_kib)) -le $((20 * 1024)) ] && [[ "$text" == "Ответ сервера слишком длинный"* ]] || met=no
done
if [ "$met" = yes ]; then echo "memory goal: met"; else echo "memory goal: missed"; fi

# Helpers for the benchmark scripts that run Quillpost and a peer in pairs, one right after the
# other, so that both see the same load, and ready their peers on 127.0.0.1. Source it; it needs
# $work (a scratch folder).

export LC_ALL=C  # "." in $EPOCHREALTIME and in printf

# Prints a port on 127.0.0.1 that was free a moment ago, for a peer to listen on.
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits until something listens on the port of 127.0.0.1, for five seconds at the most.
wait_for_port() {
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "nothing listens on 127.0.0.1:$1" >&2
    exit 1
}

# Runs the command once under /usr/bin/time, its output thrown away; sets $wall (seconds, from
# bash's clock, so nothing is forked inside the measured span but the command and time) and
# $peak (peak resident KiB).
timed_run() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/peak.txt" "$@" >/dev/null 2>"$work/err.txt" ||
        { echo "failed: $* : $(cat "$work/err.txt")" >&2; exit 1; }
    local end=$EPOCHREALTIME
    wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    peak=$(tail -n 1 "$work/peak.txt")
}

# Prints "min median max" of the numbers given as arguments.
min_median_max() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
        printf "%.3f %.3f %.3f\n", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

# Runs $pairs pairs of (ours, peer); the two commands are given as the names of arrays. Sets
# $ours_times, $peer_times and $ratios ("min median max" each) and $ours_peak (the largest, KiB).
run_pairs() {
    local -n ours_command=$1 peer_command=$2
    local ours=() peer=() ratio=() i
    ours_peak=0
    for ((i = 0; i < pairs; i++)); do
        timed_run "${ours_command[@]}"
        ours+=("$wall")
        ((peak > ours_peak)) && ours_peak=$peak
        timed_run "${peer_command[@]}"
        peer+=("$wall")
        ratio+=("$(awk -v q="${ours[i]}" -v p="$wall" 'BEGIN { printf "%.4f", q / p }')")
    done
    ours_times=$(min_median_max "${ours[@]}")
    peer_times=$(min_median_max "${peer[@]}")
    ratios=$(min_median_max "${ratio[@]}")
}

# Prints one line for the last run_pairs: label, both times, the ratio and, when a goal is given,
# whether the median ratio meets it.
report_pairs() {
    local label=$1 peer_name=$2 goal=${3:-}
    local verdict=""
    if [ -n "$goal" ]; then
        verdict=$(awk -v r="${ratios#* }" -v g="$goal" 'BEGIN { split(r, v, " ");
            printf "(goal at most %s: %s)", g, v[1] <= g ? "met" : "missed" }')
    fi
    printf '  %-30s ours %s s | %s %s s | ratio min/median/max %s %s\n' "$label" "$ours_times" \
        "$peer_name" "$peer_times" "$ratios" "$verdict"
}

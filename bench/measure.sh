# Shared by the send benchmarks; source it after setting $runs and $work.

# Runs the command $runs times under /usr/bin/time; prints the median wall time (s) and the median
# peak resident size (KiB).
measure() {
    local walls=() peaks=()
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" ||
            { echo "failed: $* : $(cat "$work/err.txt")" >&2; exit 1; }
        read -r wall peak <"$work/time.txt"
        walls+=("$wall")
        peaks+=("$peak")
    done
    printf '%s\n' "${walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
    printf '%s\n' "${peaks[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

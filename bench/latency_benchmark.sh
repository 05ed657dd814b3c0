#!/usr/bin/env bash
# Sends over a link with delay: quillpost-send, curl and msmtp, in turn in the same run, to a real
# SMTP server that offers PIPELINING (a postfix instance of its own, nothing relayed: every message
# is discarded, its logins checked through a Dovecot instance of its own) behind
# bench/delay_proxy.py, which delays each direction by half the round-trip time and counts the
# round trips each client needed (the TCP handshake included). STARTTLS and SSL/TLS, both with
# AUTH PLAIN; a small message and one of 1 MiB; 1 and 10 recipients; RTT 0, 50 and 100 ms.
# Prints the median time of each client and the round trips it needed in the last run: the TCP
# handshake, each write that had to wait for the server's bytes, and a wait for the server after
# the client's last write (see delay_proxy.py; at RTT 0 nothing holds the server's replies back, so
# the count may come out higher and the last wait is not told). The fewest possible with
# PIPELINING, counting the TCP handshake, no wait for the 221, and the TLS Finished sent with the
# EHLO after STARTTLS: STARTTLS 9, SSL/TLS 7.
# Usage: bench/latency_benchmark.sh [path/to/quillpost-send] (default: build-bench/, made by
#   scripts/bench.sh). RUNS (5) changes how many runs each median takes; RTTS ("0 50 100") the
#   round-trip times in milliseconds. Needs root, for postfix.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sender=${1:-$top/build-bench/cli/quillpost-send}
runs=${RUNS:-5}
rtts=${RTTS:-0 50 100}
[ -x "$sender" ] || { echo "no quillpost-send at $sender (build it with -DCMAKE_BUILD_TYPE=Release)" >&2; exit 2; }
for tool in /usr/sbin/postfix /usr/sbin/dovecot /usr/bin/doveadm /usr/bin/curl /usr/bin/msmtp /usr/bin/python3 /usr/bin/time; do
    [ -x "$tool" ] || { echo "needs $tool" >&2; exit 2; }
done
[ "$(id -u)" -eq 0 ] || { echo "postfix runs only as root" >&2; exit 2; }

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
    /usr/sbin/postfix -c "$work/postfix" stop >/dev/null 2>&1 || true
    /usr/bin/doveadm -c "$work/dovecot.conf" stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$top/bench/pairs.sh"
"$top/test_support/make_test_certificates.sh" "$work/certificates" >/dev/null 2>&1
chmod 644 "$work/certificates/localhost.key"
login=bench@example.org
password=secret

# Dovecot only checks postfix's logins, through a socket in $work.
echo "$login:{PLAIN}$password" >"$work/passwd"
cat >"$work/dovecot.conf" <<CONF
base_dir = $work/dovecot
state_dir = $work/dovecot-state
log_path = $work/dovecot.log
protocols =
default_internal_user = dovecot
default_login_user = dovenull
ssl = no
auth_mechanisms = plain login
passdb {
  driver = passwd-file
  args = $work/passwd
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$work
}
service auth {
  unix_listener $work/auth {
    mode = 0666
  }
}
CONF
mkdir -p "$work/dovecot-state"
/usr/sbin/dovecot -c "$work/dovecot.conf"

starttls_port=$(free_port)
ssl_port=$(free_port)
mkdir -p "$work/postfix" "$work/queue" "$work/data"
chown postfix "$work/data"
cat >"$work/postfix/main.cf" <<CONF
compatibility_level = 3.6
queue_directory = $work/queue
data_directory = $work/data
maillog_file = $work/postfix.log
maillog_file_prefixes = $work
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
myhostname = localhost
mydestination =
relayhost =
mynetworks = 127.0.0.0/8
alias_maps =
alias_database =
smtpd_peername_lookup = no
default_transport = discard
relay_transport = discard
smtpd_relay_restrictions = permit_sasl_authenticated, reject
smtpd_tls_cert_file = $work/certificates/localhost.pem
smtpd_tls_key_file = $work/certificates/localhost.key
smtpd_tls_security_level = may
smtpd_sasl_auth_enable = yes
smtpd_sasl_type = dovecot
smtpd_sasl_path = $work/auth
message_size_limit = 52428800
CONF
cat >"$work/postfix/master.cf" <<CONF
127.0.0.1:$starttls_port inet n - n - - smtpd
127.0.0.1:$ssl_port inet n - n - - smtpd -o smtpd_tls_wrappermode=yes
cleanup unix n - n - 0 cleanup
qmgr unix n - n 300 1 qmgr
rewrite unix - - n - - trivial-rewrite
bounce unix - - n - 0 bounce
defer unix - - n - 0 bounce
trace unix - - n - 0 bounce
verify unix - - n - 1 verify
flush unix n - n 1000? 0 flush
proxymap unix - - n - - proxymap
discard unix - - n - - discard
error unix - - n - - error
retry unix - - n - - error
anvil unix - - n - 1 anvil
scache unix - - n - 1 scache
tlsmgr unix - - n 1000? 1 tlsmgr
postlog unix-dgram n - n - 1 postlogd
CONF
/usr/sbin/postfix -c "$work/postfix" start >"$work/postfix-start.txt" 2>&1 ||
    { cat "$work/postfix-start.txt" >&2; exit 1; }
wait_for_port "$starttls_port"
wait_for_port "$ssl_port"

# A proxy for each round-trip time and mode, each with its file of round trips.
declare -A proxy_port
for rtt in $rtts; do
    for mode in starttls ssl; do
        port=$(free_port)
        target=$starttls_port
        [ "$mode" = ssl ] && target=$ssl_port
        /usr/bin/python3 "$top/bench/delay_proxy.py" "$port" "$target" $((rtt / 2)) "$work/rounds-$rtt-$mode" &
        pids+=($!)
        proxy_port[$rtt-$mode]=$port
        : >"$work/rounds-$rtt-$mode"
        wait_for_port "$port"
    done
done

echo "$password" >"$work/password"
printf 'defaults\n' >"$work/msmtprc"
chmod 600 "$work/msmtprc"
head -c $((1024 * 1024)) /dev/urandom >"$work/attachment.bin"
from=bench@example.org
recipients() { for ((r = 1; r <= $1; r++)); do printf 'r%d@example.org\n' "$r"; done; }

# Runs the command (the name of an array) once, its standard input from $input; sets $wall and
# $rounds: the proxy's count for its connection, plus one when the client still ran a round trip
# after its last write, waiting for the server's answer (to QUIT) after it closed its sending side.
measured_run() {
    local -n command=$1
    local file=$work/rounds-$rtt-$mode before
    before=$(wc -l <"$file")
    timed_run "${command[@]}" <"$input"
    local end=$EPOCHREALTIME
    for _ in $(seq 100); do
        (($(wc -l <"$file") > before)) && break
        sleep 0.05
    done
    rounds=$(tail -n 1 "$file" | awk -v end="$end" -v rtt="$rtt" '{
        print $1 + (rtt > 0 && end - $2 >= 0.9 * rtt / 1000) }')
}

echo "$runs runs of each client in turn through bench/delay_proxy.py to postfix $(/usr/sbin/postconf -c "$work/postfix" -h mail_version)" \
    "(PIPELINING) on 127.0.0.1, AUTH PLAIN; median seconds and round trips (TCP handshake included)"
printf '  %-4s %-9s %-7s %-6s | %-22s | %-22s | %-22s\n' RTT mode message rcpts quillpost-send curl msmtp
for rtt in $rtts; do
    for mode in starttls ssl; do
        port=${proxy_port[$rtt-$mode]}
        scheme=smtp starttls=on
        [ "$mode" = ssl ] && scheme=smtps starttls=off
        for size in small 1MiB; do
            for count in 1 10; do
                mapfile -t to < <(recipients "$count")
                quillpost=("$sender" --no-settings --quiet --server 127.0.0.1 --port "$port"
                    --tls "$mode" --cafile "$work/certificates/ca.pem" --login "$login"
                    --password-file "$work/password" --from "$from" --to "$(IFS=,; echo "${to[*]}")"
                    --subject Benchmark --body "A short message.")
                [ "$size" = 1MiB ] && quillpost+=(--attach "$work/attachment.bin")
                input=/dev/null
                "${quillpost[@]}" --print-message >"$work/message.eml"
                curl=(/usr/bin/curl -sS --ssl-reqd --cacert "$work/certificates/ca.pem"
                    "$scheme://127.0.0.1:$port" --user "$login:$password" --mail-from "$from")
                for r in "${to[@]}"; do curl+=(--mail-rcpt "$r"); done
                curl+=(-T "$work/message.eml")
                msmtp=(/usr/bin/msmtp -C "$work/msmtprc" --host=127.0.0.1 --port="$port" --tls=on
                    --tls-starttls="$starttls" --tls-trust-file="$work/certificates/ca.pem"
                    --auth=plain --user="$login" --passwordeval="cat $work/password"
                    --from="$from" "${to[@]}")
                declare -A times=() trips=()
                for ((i = 0; i < runs; i++)); do
                    for client in quillpost curl msmtp; do
                        input=/dev/null
                        [ "$client" = msmtp ] && input=$work/message.eml
                        measured_run "$client"
                        times[$client]+="$wall "
                        trips[$client]=$rounds
                    done
                done
                line=()
                for client in quillpost curl msmtp; do
                    # shellcheck disable=SC2086
                    median=$(min_median_max ${times[$client]} | cut -d' ' -f2)
                    line+=("$(printf '%s s, %s' "$median" "${trips[$client]}")")
                done
                printf '  %-4s %-9s %-7s %-6s | %-22s | %-22s | %-22s\n' "$rtt" "$mode" "$size" "$count" "${line[@]}"
            done
        done
    done
done

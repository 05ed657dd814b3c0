#!/usr/bin/env bash
# Usage: scripts/compare-windows-send.sh WINDOWS_EXE LINUX_EXE — sends the same message (Cyrillic
# sender name, subject, body, attachment name and arguments, and a 20 MB attachment) with the
# Windows quillpost-send.exe under wine and with the Linux quillpost-send, in each encryption
# mode (none, starttls, ssl), to aiosmtpd on 127.0.0.1, and checks that the Windows build's
# --print-message and each message received are byte-identical to the Linux build's once the
# boundary, the Message-ID and the Date are masked. Run by scripts/test-windows.sh, which sets up
# wine's environment.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows_exe=${1:?the Windows quillpost-send.exe}
linux_exe=${2:?the Linux quillpost-send}
wine=/usr/lib/wine/wine64

work=$(mktemp -d)
server=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
mask() {
    sed -E -e 's/----=_NextPart_[0-9a-f]{32}/----=_NextPart_MASKED/g' \
        -e 's/^Message-ID: <[0-9a-f]{32}@/Message-ID: <MASKED@/' -e 's/^Date: .*/Date: MASKED/' "$1"
}
same() {
    if cmp -s <(mask "$1") <(mask "$2"); then
        echo "  $3: identical"
    else
        echo "  $3: DIFFERENT ($1, $2)" >&2
        failed=1
    fi
}

"$top/test_support/make_test_certificates.sh" "$work/certificates" >/dev/null
attachment="$work/Отчёт за год.bin"
head -c $((20 * 1024 * 1024)) /dev/urandom >"$attachment"
message=(--no-settings --from-name "Иван Петров" -f ivan@example.test -t "olga@example.test"
    --subject "Отчёт за год: итоги" -b "Здравствуйте, Ольга! Отчёт во вложении." -q)

failed=0
echo "quillpost-send under wine against the Linux build"
"$linux_exe" "${message[@]}" -a "$attachment" --print-message >"$work/linux.eml"
"$wine" "$windows_exe" "${message[@]}" -a "$(windows_path "$attachment")" --print-message \
    >"$work/windows.eml"
same "$work/linux.eml" "$work/windows.eml" "--print-message"

for mode in none starttls ssl; do
    received="$work/received-$mode"
    tls=()
    case "$mode" in
        starttls) tls=(--tls starttls --certificate "$work/certificates/localhost.pem"
            --key "$work/certificates/localhost.key") ;;
        ssl) tls=(--tls implicit --certificate "$work/certificates/localhost.pem"
            --key "$work/certificates/localhost.key") ;;
    esac
    mkdir -p "$received"
    coproc capture { exec /usr/bin/python3 "$top/test_support/capture_smtp_server.py" "$received" "${tls[@]}"; }
    server=$capture_PID
    read -r port <&"${capture[0]}"
    to=(-s 127.0.0.1 -p "$port" --tls "$mode")
    "$linux_exe" "${message[@]}" "${to[@]}" --cafile "$work/certificates/ca.pem" -a "$attachment"
    "$wine" "$windows_exe" "${message[@]}" "${to[@]}" \
        --cafile "$(windows_path "$work/certificates/ca.pem")" -a "$(windows_path "$attachment")"
    kill "$server" && wait "$server" 2>/dev/null || true
    server=
    same "$received/1.eml" "$received/2.eml" "sent with encryption $mode"
done
exit $failed

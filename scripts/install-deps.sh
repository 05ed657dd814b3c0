#!/usr/bin/env bash
# Installs the Debian packages Quillpost needs to build, run and test. Quick when all are there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev libc-ares-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # Real peers the tests and benchmarks talk to on 127.0.0.1.
    python3 python3-aiosmtpd postfix socat swaks curl time
    # Running the windows without a display.
    xvfb xauth
)
# scripts/fuzz.sh also needs clang and its libFuzzer runtime: install-deps.sh fuzz.
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# postfix is only here for its smtp-sink test peer: configure nothing and never start the daemon.
echo "postfix postfix/main_mailer_type select No configuration" | "${sudo[@]}" debconf-set-selections
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

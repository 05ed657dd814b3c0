#!/usr/bin/env bash
# Usage: scripts/install-deps.sh run|test|bench|fuzz — installs the Debian packages that are
# missing for that use; quick when all are there. Each of the first three includes the one before:
#   run    building and running Quillpost
#   test   + the test framework and the real peers the tests talk to on 127.0.0.1 (aiosmtpd,
#          Dovecot's submission service, git send-email)
#   bench  + Google Benchmark, postfix (its smtp-sink, and an instance of its own), curl, swaks
#          and msmtp to measure against
#   fuzz   run's, and clang with its libFuzzer runtime for scripts/fuzz.sh
set -euo pipefail
use=${1:?run, test, bench or fuzz}

run_packages=(
    build-essential cmake pkg-config
    qt6-base-dev libc-ares-dev libsodium-dev libssl-dev libidn2-dev
    # The system's trusted authorities, for TLS connections to real servers.
    ca-certificates
    # Qt's own texts (file dialogs, context menus, standard buttons) in Russian.
    qt6-translations-l10n
)
test_packages=(
    libgtest-dev libgmock-dev
    python3 python3-aiosmtpd
    # Makes the tests' certificates at run time.
    openssl
    # Dovecot's submission service, a strict server the command is tested against.
    dovecot-core dovecot-submissiond
    # git send-email, a program that hands patches to the sendmail interface in a test.
    git git-email
)
bench_packages=(
    libbenchmark-dev
    postfix curl swaks time
    # Terminates TLS in front of smtp-sink for the encrypted send benchmark.
    socat
    # A client to measure against over a delayed link; run only with a config file of its own.
    msmtp
)
fuzz_packages=(clang libclang-rt-14-dev)

case "$use" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    bench) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
    fuzz) packages=("${run_packages[@]}" "${fuzz_packages[@]}") ;;
    *) echo "unknown use: $use (run, test, bench or fuzz)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
if [[ " ${missing[*]} " == *" postfix "* ]]; then
    # postfix is only here for its smtp-sink: configure nothing and never start the daemon.
    echo "postfix postfix/main_mailer_type select No configuration" |
        "${sudo[@]}" debconf-set-selections
fi
if [[ " ${missing[*]} " == *" msmtp "* ]]; then
    echo "msmtp msmtp/apparmor boolean false" | "${sudo[@]}" debconf-set-selections
fi
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"

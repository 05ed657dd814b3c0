#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The tests look up "localhost" in the hosts file; without it there the look-ups would go to the
# machine's DNS server, and no test may send anything beyond 127.0.0.1.
if ! grep -Eq '^[[:space:]]*127\.0\.0\.1[[:space:]]+([^#]*[[:space:]])?localhost([[:space:]]|$)' /etc/hosts 2>/dev/null; then
    echo "The tests need the line \"127.0.0.1 localhost\" in /etc/hosts, which lacks it." >&2
    exit 2
fi
"$top/scripts/build.sh" test
cd "$top/build-test"
ctest --output-on-failure -j "$(nproc)" "$@"

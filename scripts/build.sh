#!/usr/bin/env bash
# Usage: scripts/build.sh release|test|bench — configures (once) and builds that build folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?release, test or bench}

"$top/scripts/install-deps.sh"

case "$kind" in
    release) dir="$top/build" flags=(-DCMAKE_BUILD_TYPE=Release -DQUILLPOST_TESTS=OFF -DQUILLPOST_BENCHMARKS=OFF) ;;
    test) dir="$top/build-test" flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLPOST_SANITIZE=ON) ;;
    bench) dir="$top/build-bench" flags=(-DCMAKE_BUILD_TYPE=Release -DQUILLPOST_TESTS=OFF) ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

[ -f "$dir/CMakeCache.txt" ] || cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

#!/usr/bin/env bash
# Usage: scripts/build.sh release|test|bench — installs what that build needs, configures (once)
# and builds that build folder, showing the build's progress.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?release, test or bench}

case "$kind" in
    release)
        dir="$top/build" packages=run
        flags=(-DCMAKE_BUILD_TYPE=Release -DQUILLPOST_TESTS=OFF -DQUILLPOST_BENCHMARKS=OFF) ;;
    test)
        dir="$top/build-test" packages=test
        flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLPOST_SANITIZE=ON -DQUILLPOST_BENCHMARKS=OFF) ;;
    bench)
        dir="$top/build-bench" packages=bench
        flags=(-DCMAKE_BUILD_TYPE=Release -DQUILLPOST_TESTS=OFF) ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

"$top/scripts/install-deps.sh" "$packages"

[ -f "$dir/CMakeCache.txt" ] || cmake -S "$top" -B "$dir" "${flags[@]}" >/dev/null
echo "Building $dir"
cmake --build "$dir" -j "$(nproc)"

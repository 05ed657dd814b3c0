#!/usr/bin/env bash
# Usage: scripts/test-windows.sh [CTEST ARGUMENTS] — cross-builds the tests that build for
# Windows into build-windows-test/ and runs them as Windows programs under wine64, in a UTF-8
# locale, with a wine prefix of their own in the cache folder (made once); then compares the
# Windows quillpost-send's messages with the Linux build's (scripts/compare-windows-send.sh). The
# tests talk to 127.0.0.1 only, and wine is kept from the network: no Mono or Gecko download.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
host=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillpost-windows

# The dependencies, built or reused; the last line names their prefix.
prefix=$(QUILLPOST_WINDOWS_DEPS_ONLY=1 "$top/scripts/build-windows.sh" | tail -1)
prefix=${prefix##*: }

build=$top/build-windows-test
# Tests are listed when ctest runs, not after each link: listing runs the program under wine.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DQUILLPOST_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLPOST_BENCHMARKS=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
echo "Building $build"
cmake --build "$build" -j "$jobs"

export WINEPREFIX=$cache/wine
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: wine would offer to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C.UTF-8
# The DLLs of the dependencies and of the compiler's runtime, found where they were built.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
WINEPATH="$(windows_path "$prefix/bin")"
for folder in /usr/lib/gcc/$host/*-posix /usr/$host/lib; do
    WINEPATH+=";$(windows_path "$folder")"
done
export WINEPATH
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the wine prefix $WINEPREFIX"
    /usr/lib/wine/wine64 wineboot --init
    /usr/lib/wine/wineserver64 --wait
fi
# One wine session for the whole run, held by a program of ours that keeps its desktop up: wine
# closes a desktop that no program uses, and a test starting meanwhile finds none. The session's
# own processes start here, with none of ctest's output: started by a test's program, they would
# keep that test counted as running, holding one of ctest's slots, until the session ended.
/usr/lib/wine/wineserver64 --kill 2>/dev/null || true  # a session an interrupted run left
trap '/usr/lib/wine/wineserver64 --kill || true' EXIT
exec 3< <(/usr/lib/wine/wine64 "$build/test_support/wine_desktop_holder.exe" 2>&1)
read -r -u 3 ready || true
if [ "${ready%$'\r'}" != ready ]; then
    echo "wine started no session: $ready" >&2
    exit 1
fi

# Now and then wine ends a program at its start, before it prints anything (a test "fails" in
# 0.00 s with no output; about one run of the whole suite in twenty). A test is run a second time
# when it fails; one that fails twice fails the run.
status=0
(cd "$build" && ctest -j 4 --output-on-failure --repeat until-pass:2 "$@") || status=$?

# The command's messages against the Linux build's: scripts/test.sh's build when there is one.
linux_send=$top/build-test/cli/quillpost-send
if [ ! -x "$linux_send" ]; then
    "$top/scripts/build.sh" release >/dev/null
    linux_send=$top/build/cli/quillpost-send
fi
"$top/scripts/compare-windows-send.sh" "$build/cli/quillpost-send.exe" "$linux_send" || status=$?
exit $status

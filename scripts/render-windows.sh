#!/usr/bin/env bash
# Usage: scripts/render-windows.sh [DIR] — renders the three windows to PNG files in DIR
# (default BUILD/windows) on the offscreen platform, for review. BUILD is $QUILLPOST_BUILD, or
# build-app when that is unset. The settings shown are the
# built-in ones: the store is pointed at an empty temporary folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLPOST_BUILD:-$top/build-app}
out=${1:-$build/windows}

[ -f "$build/CMakeCache.txt" ] || cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 8 --target quillpost_render_windows >/dev/null

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$build/app/quillpost_render_windows" "$out"
echo "rendered into $out"

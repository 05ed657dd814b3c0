#!/usr/bin/env bash
# Usage: scripts/render-windows.sh [DIR] — renders the three windows and the file dialog to PNG
# files in DIR (default build/windows) on the offscreen platform, for review. The settings shown are the
# built-in ones: the store is pointed at an empty temporary folder. First each window as it opens
# (the compose window empty, with its placeholders), then in use: the compose window with copies,
# a blind copy and files with their sizes, made larger; the settings dialog with a signature; the
# progress window after a send stopped once the end of data had gone out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
out=${1:-$build/windows}
"$top/scripts/build.sh" release >/dev/null

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
mkdir -m 700 "$home/runtime"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=offscreen \
    "$build/app/quillpost_render_windows" "$out"
echo "rendered into $out"

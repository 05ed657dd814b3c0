#!/usr/bin/env bash
# Installs what is missing, builds Quillpost and starts it; arguments go to the quillpost program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Quillpost needs a display, and there is none (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "Run it in a virtual display instead (Debian package xvfb):  xvfb-run $0 $*" >&2
    exit 1
fi
exec "$top/build/app/quillpost" "$@"

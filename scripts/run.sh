#!/usr/bin/env bash
# Installs what is missing, builds Quillpost and starts it; arguments go to quillpost-send.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" release >/dev/null
exec "$top/build/cli/quillpost-send" "$@"

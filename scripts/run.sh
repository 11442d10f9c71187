#!/usr/bin/env bash
# Installs what is missing, builds and starts the program, optionally with a GEDCOM file.
# Usage: scripts/run.sh [FILE.ged]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" "$here/build" >/dev/null
args=()
[ $# -gt 0 ] && args+=("$(realpath "$1")")
exec "$here/build/varnolt" "${args[@]}"

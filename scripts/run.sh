#!/usr/bin/env bash
# Installs what is missing, builds and starts the program, optionally with a GEDCOM file.
# Usage: scripts/run.sh [FILE.ged]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# Every target, as scripts/test.sh builds them: a later scripts/test.sh then compiles nothing. The
# build shows its progress on standard error, so that what the program itself prints stays apart.
[ -x "$here/build/varnolt" ] || echo "Building Varnolt and its tests in $here/build (the first build takes a few minutes) ..." >&2
"$here/scripts/setup.sh" "$here/build" RelWithDebInfo >&2
args=()
[ $# -gt 0 ] && args+=("$(realpath "$1")")
exec "$here/build/varnolt" "${args[@]}"

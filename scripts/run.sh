#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it, optionally with a GEDCOM file.
# Usage: scripts/run.sh [FILE.ged]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
# The program opens a window: without a display the toolkit would abort with a core dump.
# QT_QPA_PLATFORM names another platform (offscreen, vnc, ...) explicitly.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Varnolt needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it in a desktop" \
    "session, or in a virtual one: xvfb-run -a scripts/run.sh [FILE.ged]" >&2
  exit 1
fi
# Only the program and what it links, in the build folder and configuration scripts/test.sh uses:
# the tests build there later and compile none of it again. The build shows its progress on
# standard error, so that what the program itself prints stays apart.
[ -x "$here/build/varnolt" ] || echo "Building Varnolt in $here/build (the first build takes several minutes) ..." >&2
"$here/scripts/setup.sh" "$here/build" RelWithDebInfo varnolt >&2
args=()
[ $# -gt 0 ] && args+=("$(realpath "$1")")
exec "$here/build/varnolt" "${args[@]}"

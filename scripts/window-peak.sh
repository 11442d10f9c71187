#!/usr/bin/env bash
# The program window's peak memory beside the benchmark's: starts the Release program under Xvfb
# with a file (the 115 MB benchmark file by default, made by scripts/big-files.sh), waits for the load and the person list,
# clicks the analysis button, waits for the run's end and prints VmHWM and VmRSS of the program;
# then runs `varnolt-bench --findings` on the same file and prints its peak.
# Usage: scripts/window-peak.sh [FILE.ged]   (VNT_BENCH_BUILD_DIR names the Release build;
#        VNT_WINDOW_SHOT=FILE.png keeps a screenshot of the end state; VNT_WINDOW_WRAP runs the
#        program under a tool, e.g. VNT_WINDOW_WRAP="heaptrack -o /tmp/window";
#        VNT_WINDOW_AUTOSTART=1 lets the analysis start by itself after the load, as the
#        preference does, instead of the click)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${VNT_BENCH_BUILD_DIR:-$here/build-release}"
file="${1:-$("$here/scripts/big-files.sh" big100)}"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -s "$file" ] || { echo "no file $file" >&2; exit 1; }

cmake -S "$here" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target varnolt varnolt-bench >/dev/null

export HOME="$(mktemp -d)"   # a fresh user: no preferences, windows in their default places
trap 'rm -rf "$HOME"' EXIT
if [ -n "${VNT_WINDOW_AUTOSTART:-}" ]; then
  mkdir -p "$HOME/.config/VNT"
  printf '25.05.2004\nAnalyseAutostart: True\n' > "$HOME/.config/VNT/VNT.pref"
fi
export VNT_WINDOW_AUTOSTART="${VNT_WINDOW_AUTOSTART:-}"
export VNT_PROGRAM="$BUILD_DIR/varnolt" VNT_FILE="$file" VNT_WINDOW_SHOT="${VNT_WINDOW_SHOT:-}"
export VNT_WINDOW_WRAP="${VNT_WINDOW_WRAP:-}"
export VNT_SCRIPTS="$here/scripts"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  source "$VNT_SCRIPTS/window-settle.sh"
  memory() { grep -E "^(VmHWM|VmRSS)" /proc/$pid/status | awk -v at="$1" "{printf \"%-22s %s %6.1f MB\n\", at, \$1, \$2 / 1024}"; }
  $VNT_WINDOW_WRAP "$VNT_PROGRAM" "$VNT_FILE" >/dev/null 2>&1 & pid=$!
  if [ -n "$VNT_WINDOW_WRAP" ]; then
    wrapper=$pid
    sleep 2
    pid=$(pgrep -n -f "^$VNT_PROGRAM ")
  fi
  # A fresh user is asked for the language first: Return takes the one offered.
  settle 1
  xdotool key Return
  settle 3
  if [ -z "$VNT_WINDOW_AUTOSTART" ]; then
    memory "loaded, person list:"
    window=$(xdotool search --onlyvisible --pid $pid --name "^Varnolt" | head -1)
    # The analysis button: the second tool button of the main window.
    xdotool mousemove --window "$window" 112 35 click 1
    settle 3
  fi
  memory "analysed:"
  [ -n "$VNT_WINDOW_SHOT" ] && import -window root "$VNT_WINDOW_SHOT"
  kill $pid
  wait ${wrapper:-$pid} 2>/dev/null || true
'
"$BUILD_DIR/bench/varnolt-bench" --findings "$file" 2>&1 >/dev/null | grep -E "peak resident memory after analysis" | sed "s/^/benchmark --findings: /"

#!/usr/bin/env bash
# How long the program window does not answer after each step: starts the Release program under
# Xvfb with a file, waits for the load, measures the GUI thread's CPU per second while the program
# is idle and pinged (the idle rate: the probe's own cost), then performs each STEP in turn and,
# after each, prints how long the window did not answer X's _NET_WM_PING (which the toolkit answers
# on its GUI thread) from the moment the step was sent until the program is quiet again, the longest
# single wait, and the CPU time of the program's GUI thread until the step's own work ended (the
# command's end, its last late answer, the last quarter second in which the GUI thread ran faster
# than twice its idle rate, or the last half second in which the program's other threads worked: a
# job's workers, its turning bars and its end; not the probe's answers), from
# /proc/PID/task/PID/schedstat (scripts/window-ping.c). Quiet means: no thread but the two that
# answer the probe (the GUI thread and the toolkit's X reader) worked, and the GUI thread no faster
# than its idle rate, for two seconds.
# Usage: scripts/window-answer.sh FILE.ged STEP...
#   STEP  an xdotool command line against the focused window of the program, one argument each:
#         "key End", "key ctrl+a", "type Meier", "windowsize %1 900 600" (%1 is the focused
#         window), "mousemove --window %1 400 300 click 1" (a click at a place in it); the word
#         MAIN stands for the main window ("windowfocus MAIN": the keys go to it, not to the
#         person list that a load may open in front of it; "windowsize MAIN 900 600");
#         or "settle" (wait until the program has used no CPU for two seconds), "sleep N",
#         "shot FILE.png" (a screenshot of the screen).
#   e.g.  scripts/window-answer.sh long.ged "windowfocus MAIN" "key End" "key Home" "windowsize MAIN 900 600"
#   prints first  "idle                           gui cpu  9.8 ms/s   unanswered  0.00 s"  (over IDLE seconds)
#   then lines like  "key End                        unanswered  3.12 s   longest  3.12 s   gui cpu  3.10 s   own  3.07 s   work  3.2 s   rss 950 MB   peak 1200 MB   to quiet  5.4 s   gui cpu to quiet  3.14 s   process cpu  12.40 s"
#   (own: the GUI CPU less what the probe's answers cost over the work at the idle rate, the
#   step's own; work: the seconds from the step to the end of its own work; rss: the memory the program holds
#   when the step is over; peak: the most it held so far; to quiet: the seconds until the program
#   was quiet, and the CPU of its GUI thread and of all its threads until then)
#   (a ping answered within 0.05 s counts as answered; a step that fails prints "failed").
# VNT_BENCH_BUILD_DIR names the Release build (build-release by default); the ping helper
# scripts/window-ping.c is compiled into it. VNT_WINDOW_IDLE: the seconds the idle rate is
# measured over (5). VNT_WINDOW_WRAP="COMMAND": the program is started as
# COMMAND PROGRAM FILE, and COMMAND must exec it (its process is the program's), e.g. a script that
# starts "perf record -e sched:sched_switch -g -p $$" in the background, then does exec "$@".
# Needs (Debian packages): xvfb, xauth, xdotool, gcc, libx11-dev, and imagemagick for "shot".
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${VNT_BENCH_BUILD_DIR:-$here/build-release}"
[ $# -ge 1 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
file="$1"
shift
for tool in xvfb-run xdotool cc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -s "$file" ] || { echo "no file $file" >&2; exit 1; }

cmake -S "$here" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target varnolt >/dev/null
# Named by its source's checksum: trees that share a build directory never run each other's helper.
ping_helper="$BUILD_DIR/window-ping-$(cksum < "$here/scripts/window-ping.c" | cut -d' ' -f1)"
if [ ! -x "$ping_helper" ]; then
  cc -O2 -Wall -Wextra -o "$ping_helper" "$here/scripts/window-ping.c" -lX11
fi

export HOME="$(mktemp -d)"   # a fresh user: no preferences, windows in their default places
trap 'rm -rf "$HOME"' EXIT
export VNT_PROGRAM="$BUILD_DIR/varnolt" VNT_FILE="$file" VNT_PING="$ping_helper" VNT_SCRIPTS="$here/scripts"
export VNT_WINDOW_IDLE="${VNT_WINDOW_IDLE:-5}"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  source "$VNT_SCRIPTS/window-settle.sh"
  ${VNT_WINDOW_WRAP:-} "$VNT_PROGRAM" "$VNT_FILE" >/dev/null 2>&1 & pid=$!
  # A fresh user is asked for the language first: Return takes the one offered.
  settle 1
  xdotool key Return
  settle 3
  # The main window is pinged (the person list may be open and focused beside it).
  window=""
  for candidate in $(xdotool search --onlyvisible --pid $pid); do
    case "$(xdotool getwindowname $candidate)" in Varnolt*) window=$candidate; break ;; esac
  done
  [ -n "$window" ] || { echo "no program window" >&2; kill $pid; exit 1; }
  # The idle rate: what the GUI thread spends per second on the probe'"'"'s answers (and any timer of
  # its own) with nothing to do; a step counts as working while its GUI thread runs faster.
  settle 0
  idle_rate=0
  if result=$("$VNT_PING" "$window" $pid --idle "$VNT_WINDOW_IDLE"); then
    read -r idle_rate idle_unanswered <<< "$result"
    printf "%-30s gui cpu %5.1f ms/s   unanswered %5.2f s   over %s s\n" idle \
      "$(awk -v r="$idle_rate" '"'"'BEGIN { print r * 1000 }'"'"')" "$idle_unanswered" "$VNT_WINDOW_IDLE"
  else
    printf "%-30s failed: %s\n" idle "$result"
  fi
  for step in "$@"; do
    read -r -a words <<< "${step//MAIN/$window}"
    case "${words[0]:-}" in
      settle) settle 0; echo "settle" ;;
      sleep) sleep "${words[1]}" ;;
      shot) import -window root "${words[1]}"; echo "shot ${words[1]}" ;;
      *)
        # "%1" means the focused window: xdotool puts it on its window stack first.
        command=(xdotool)
        [[ "$step" == *%* ]] && command+=(getwindowfocus)
        if result=$("$VNT_PING" "$window" $pid "$idle_rate" "${command[@]}" "${words[@]}"); then
          read -r unanswered longest cpu work quiet_cpu process_cpu span own_cpu <<< "$result"
          # The memory the program holds once quiet, and the most it held so far.
          rss=$(awk '"'"'/^VmRSS:/ { print int($2 / 1024) }'"'"' /proc/$pid/status)
          peak=$(awk '"'"'/^VmHWM:/ { print int($2 / 1024) }'"'"' /proc/$pid/status)
          printf "%-30s unanswered %5.2f s   longest %5.2f s   gui cpu %5.2f s   own %5.2f s   work %5.1f s   rss %s MB   peak %s MB   to quiet %5.1f s   gui cpu to quiet %5.2f s   process cpu %6.2f s\n" \
            "$step" "$unanswered" "$longest" "$cpu" "$own_cpu" "$work" "$rss" "$peak" "$span" "$quiet_cpu" "$process_cpu"
        else
          printf "%-30s failed: %s\n" "$step" "$result"
          kill -0 $pid 2>/dev/null || exit 1
        fi ;;
    esac
  done
  kill $pid
  wait $pid 2>/dev/null || true
' window-answer "$@"

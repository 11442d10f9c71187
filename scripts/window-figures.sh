#!/usr/bin/env bash
# The window's speed figures on the large files of scripts/big-files.sh: for each file it drives the
# Release program under Xvfb through scripts/window-answer.sh (each step waits until the program is
# quiet again) and prints a table of how long the window did not answer, its longest single wait for
# an answer, and the step's own GUI-thread CPU time: until the step's own work ended (the command's
# end, its last late answer, the end of the GUI thread's work faster than its idle rate or of the
# other threads' work: a job, its bars and its end), less what the probe's answers cost meanwhile
# at the idle rate, in seconds, for each step; above each table the load, the idle rate (the GUI thread's
# CPU per second with nothing to do but answer the probe, measured after the load, before the steps)
# and the CPU of all the program's threads over the steps:
#   open           Ctrl+R: the file loaded again, as Open loads it
#   Analyse        the analysis button, until the run has ended
#   resize         the main window made smaller, then larger (the larger of the two figures)
#   scroll         Page Down, End, Home and a wheel turn in the record table (the largest)
#   Zeige alle     the search window (Ctrl+F), NAME as the pattern, the "Zeige alle" button
#   replace-all    the pattern @I(\d+) replaced by @P$1 (every person's identifier and each
#                  reference to it), "Ersetze alle"; then the notice that counts it closed (Return)
#   Anonymisieren  the anonymiser window from the File menu, started with its default options
# and, on a copy of big100.ged, five replace-alls one after the other, each with its notice closed,
# then a save (Ctrl+S; the Return after it answers a question, should one come):
#   1 @I(\d+) -> @P$1   2 @P(\d+) -> @I$1   3 , USA$ -> , United States
#   4 ^[1-9]  -> (nothing: every line below a record loses its level)   5 ^(?![0-9]) -> 1
# Usage: scripts/window-figures.sh [BUILD_DIR] [FILE...]   (FILE: big100, big400, levelless,
#        families, records, replace; all by default; or a FILE.ged of your own for the first run's steps).
#        BUILD_DIR is the Release build (build-release); VNT_FIGURES_SHOTS=FOLDER keeps a
#        screenshot after every step;
#        VNT_BENCH_DIR the folder of the large files; VNT_FIGURES_LOGS keeps each run's own lines
#        (a folder, a new one under /tmp by default).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
export VNT_BENCH_BUILD_DIR="${1:-${VNT_BENCH_BUILD_DIR:-$here/build-release}}"
[ $# -gt 0 ] && shift
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(families big100 levelless records replace big400)
logs="${VNT_FIGURES_LOGS:-$(mktemp -d /tmp/window-figures.XXXXXX)}"
mkdir -p "$logs"

# Places in the windows, as the program lays them out in its default size under Xvfb.
# No window manager stacks the windows under Xvfb: the main window is raised before it is clicked.
main="windowraise MAIN windowfocus MAIN"
analyse="mousemove --window MAIN 112 45 click 1"
file_menu="mousemove --window MAIN 20 10 click 1"
search_field="mousemove --window %1 300 59 click 1"
replace_field="mousemove --window %1 300 91 click 1"
replace_all="mousemove --window %1 206 127 click 1"
show_all="mousemove --window %1 328 127 click 1"

# Each step is "COLUMN|XDOTOOL STEP": the column its figures go to, "-" for none.

# Typing TEXT: window-answer.sh splits a step at blanks, so a blank is a key of its own.
type_steps() {
  local text="$1" part
  while :; do
    part="${text%% *}"
    [ -n "$part" ] && printf '%s\n' "-|type $part"
    [ "$part" = "$text" ] && break
    printf '%s\n' "-|key space"
    text="${text#* }"
  done
}

common_steps() {
  local pattern="$1" replacement="$2"
  printf '%s\n' \
    "-|$main" "open|key ctrl+r" \
    "-|$main" "Analyse|$analyse" \
    "-|$main" "resize|windowsize MAIN 900 650" "resize|windowsize MAIN 1200 950" \
    "-|mousemove --window MAIN 400 400 click 1" \
    "scroll|key Next" "scroll|key End" "scroll|key Home" "scroll|click --repeat 5 5" \
    "-|key ctrl+f" "-|$search_field" "-|key ctrl+a" "-|type NAME" "Zeige alle|$show_all" \
    "-|$main" "-|key ctrl+f" "-|$search_field" "-|key ctrl+a"
  type_steps "$pattern"
  printf '%s\n' "-|$replace_field" "-|key ctrl+a"
  type_steps "$replacement"
  printf '%s\n' "replace-all|$replace_all" "notice closed|key Return" \
    "-|$main" "-|$file_menu" "-|key Down Down Down Down Down Return" \
    "Anonymisieren|key Return"
}

# One replace-all in the open search window: pattern, replacement (empty: nothing), column.
replace_steps() {
  local pattern="$1" replacement="$2" column="$3"
  printf '%s\n' "-|$main" "-|key ctrl+f" "-|$search_field" "-|key ctrl+a"
  type_steps "$pattern"
  printf '%s\n' "-|$replace_field" "-|key ctrl+a" "-|key BackSpace"
  type_steps "$replacement"
  printf '%s\n' "$column|$replace_all" "$column closed|key Return"
}

replace_run_steps() {
  printf '%s\n' "-|$main" "-|key ctrl+f"
  replace_steps '@I(\d+)' '@P$1' "replace 1"
  replace_steps '@P(\d+)' '@I$1' "replace 2"
  replace_steps ', USA$' ', United States' "replace 3"
  replace_steps '^[1-9] ' '' "replace 4"
  replace_steps '^(?![0-9])' '1 ' "replace 5"
  printf '%s\n' "-|$main" "save|key ctrl+s" "save|key Return"
}

# Runs the steps read from standard input on FILE and writes "COLUMN|UNANSWERED|CPU|LONGEST" lines.
measure() {
  local file="$1" name="$2" columns=() steps=() line
  while IFS= read -r line; do
    columns+=("${line%%|*}")
    steps+=("${line#*|}")
  done
  if [ -n "${VNT_FIGURES_SHOTS:-}" ]; then
    # A screenshot after each step shows where a click or a key went.
    mkdir -p "$VNT_FIGURES_SHOTS"
    local k n=${#steps[@]} shot_columns=() shot_steps=()
    for ((k = 0; k < n; ++k)); do
      shot_columns+=("${columns[$k]}" "-")
      shot_steps+=("${steps[$k]}" "shot $VNT_FIGURES_SHOTS/$name-$k.png")
    done
    columns=("${shot_columns[@]}")
    steps=("${shot_steps[@]}")
  fi
  "$here/scripts/window-answer.sh" "$file" "${steps[@]}" > "$logs/$name.log" 2>&1 || true
  # window-answer.sh prints one line for each step but a sleep, in order.
  local i=0
  while IFS= read -r line; do
    while [ $i -lt ${#steps[@]} ] && [[ "${steps[$i]}" == sleep* ]]; do i=$((i + 1)); done
    [ $i -lt ${#steps[@]} ] || break
    if [ "${columns[$i]}" != "-" ]; then
      if [[ "$line" =~ unanswered\ +([0-9.]+)\ s.*longest\ +([0-9.]+)\ s.*own\ +([0-9.]+)\ s ]]; then
        echo "${columns[$i]}|${BASH_REMATCH[1]}|${BASH_REMATCH[3]}|${BASH_REMATCH[2]}"
      else
        echo "${columns[$i]}|failed|failed|failed"
      fi
    fi
    i=$((i + 1))
  done < <(grep -vE "^idle " "$logs/$name.log" | grep -E "unanswered|failed|^settle|^shot")
}

# The idle rate and the CPU of all threads over the steps, from a run's own lines.
run_summary() {
  awk '
    /^idle / { for (i = 1; i < NF; ++i) if ($i == "cpu") idle = $(i + 1) " ms/s" }
    /process cpu/ { for (i = 1; i < NF; ++i) if ($i == "process" && $(i + 1) == "cpu") total += $(i + 2) }
    END { printf "idle GUI CPU %s, process CPU over the steps %.1f s", idle == "" ? "unknown" : idle, total }
  ' "$1"
}

# The largest figures of each column, in the order the columns first came.
table_row() {
  awk -F'|' -v name="$1" '
    !($1 in u) { order[++n] = $1; u[$1] = $2; c[$1] = $3; l[$1] = $4; next }
    { if ($2 == "failed" || u[$1] == "failed") u[$1] = "failed"; else if ($2 + 0 > u[$1] + 0) u[$1] = $2
      if ($3 == "failed" || c[$1] == "failed") c[$1] = "failed"; else if ($3 + 0 > c[$1] + 0) c[$1] = $3
      if ($4 == "failed" || l[$1] == "failed") l[$1] = "failed"; else if ($4 + 0 > l[$1] + 0) l[$1] = $4 }
    END {
      head = sprintf("%-12s", "file"); row = sprintf("%-12s", name)
      for (i = 1; i <= n; ++i) {
        k = order[i]; cell = u[k] == "failed" ? "failed" : sprintf("%s / %s / %s", u[k], l[k], c[k])
        w = length(k) > length(cell) ? length(k) : length(cell)
        head = head sprintf(" | %-" w "s", k); row = row sprintf(" | %-" w "s", cell)
      }
      print head; print row
    }'
}

echo "unanswered / longest single wait / the step's own GUI-thread CPU (until its work ended, less the probe's answers at the idle rate), seconds (the largest where a column has several steps); $(nproc) processors"
for run in "${runs[@]}"; do
  case "$run" in
    big100|big400|levelless|families|records)
      file="$("$here/scripts/big-files.sh" "$run")"
      steps="$(common_steps '@I(\d+)' '@P$1')" ;;
    replace)
      file="$logs/replace.ged"
      cp "$("$here/scripts/big-files.sh" big100)" "$file"
      steps="$(replace_run_steps)" ;;
    *.ged|*.GED) file="$run"; steps="$(common_steps '@I(\d+)' '@P$1')" ;;
    *) echo "no such file: $run" >&2; exit 2 ;;
  esac
  load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
  run="$(basename "$run")"
  figures="$(measure "$file" "$run" <<< "$steps")"
  echo
  echo "$run: $(basename "$file"), load $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; $(run_summary "$logs/$run.log")"
  table_row "$run" <<< "$figures"
  [ "$run" = replace ] && rm -f "$file"
done
echo
echo "each run's own lines: $logs"

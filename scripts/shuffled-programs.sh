#!/usr/bin/env bash
# Runs test programs each in one process with its tests shuffled (scripts/shuffled.sh), and names
# every program that failed. VNT_SHUFFLED_JOBS programs run at once (default 1: one after
# another, each printing as it goes). With more, each program's output is kept and printed whole
# when it ends, and the largest programs start first (the window tests, which take longest): on a
# busy machine programs side by side get more of its processors than one at a time, and the
# longest no longer runs alone at the end.
# Usage: [VNT_SHUFFLED_JOBS=N] scripts/shuffled-programs.sh REPEAT PROGRAM ...
set -euo pipefail
repeat=$1
shift
here=$(dirname "$0")
jobs=${VNT_SHUFFLED_JOBS:-1}
failed=()
if [ "$jobs" -le 1 ] || [ $# -le 1 ]; then
  for program in "$@"; do
    "$here/shuffled.sh" "$program" "$repeat" || failed+=("$program")
  done
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  mapfile -t programs < <(ls -S -d -- "$@")
  declare -A running=()
  next=0
  start_next() {
    while [ "$next" -lt ${#programs[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
      "$here/shuffled.sh" "${programs[$next]}" "$repeat" >"$out/$next" 2>&1 &
      running[$!]=$next
      next=$((next + 1))
    done
  }
  start_next
  # A program that has ended is looked for, not waited for with `wait -n`, which misses one that
  # ended before it was called.
  while [ ${#running[@]} -gt 0 ]; do
    sleep 1
    for pid in "${!running[@]}"; do
      kill -0 "$pid" 2>/dev/null && continue
      status=0
      wait "$pid" || status=$?
      k=${running[$pid]}
      unset "running[$pid]"
      cat "$out/$k"
      [ "$status" = 0 ] || failed+=("${programs[$k]}")
    done
    start_next
  done
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed when shuffled: ${failed[*]}" >&2
  exit 1
fi

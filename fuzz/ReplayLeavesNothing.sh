#!/bin/sh
# Runs a fuzz target's replay (the command line given) and fails when the process left its scratch
# folder behind, in /dev/shm or the temporary folder.
# With --sweeps first, the target is one that writes files: a scratch folder of a run that was
# stopped (its process gone) is put beside it first, and the replay must remove it too.
sweeps=0
if [ "${1:-}" = --sweeps ]; then
  sweeps=1
  shift
fi
stale=""
if [ "$sweeps" = 1 ]; then
  sh -c 'exit 0' &
  ended=$!
  wait "$ended"
  parent=/dev/shm
  [ -d "$parent" ] || parent=${TMPDIR:-/tmp}
  stale="$parent/vnt-fuzz-stopped-$ended"
  # Made under a name no sweep looks at, then renamed whole: a replay running beside this one
  # sweeps it at once, never half made.
  staging="$parent/vnt-stale-staging-$$"
  mkdir -p "$staging" && touch "$staging/saved.ged" && mv "$staging" "$stale" || rm -rf "$staging"
fi
"$@" &
pid=$!
wait "$pid" || exit $?
for folder in /dev/shm/vnt-fuzz-*-"$pid" "${TMPDIR:-/tmp}"/vnt-fuzz-*-"$pid" $stale; do
  if [ -e "$folder" ]; then
    echo "left behind: $folder" >&2
    rm -rf "$stale"
    exit 1
  fi
done

#!/bin/sh
# Runs a fuzz target's replay (the command line given) and fails when the process left its scratch
# folder behind, in /dev/shm or the temporary folder.
"$@" &
pid=$!
wait "$pid" || exit $?
for folder in /dev/shm/vnt-fuzz-*-"$pid" "${TMPDIR:-/tmp}"/vnt-fuzz-*-"$pid"; do
  if [ -e "$folder" ]; then
    echo "left behind: $folder" >&2
    exit 1
  fi
done

#!/usr/bin/env bash
# Starts the program under Xvfb with a file and checks that it is still running after a few seconds.
set -u
program=$1; file=$2
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is missing: scripts/setup.sh installs it (package xvfb)" >&2
  exit 1
fi
export HOME=$(mktemp -d)   # a fresh user: no preferences, nothing of the developer's desktop
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  '$program' '$file' & pid=\$!
  sleep 4
  if kill -0 \$pid 2>/dev/null; then kill \$pid; wait \$pid 2>/dev/null; exit 0; fi
  wait \$pid; echo 'program ended early with code' \$?; exit 1"

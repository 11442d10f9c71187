#!/usr/bin/env bash
# Names every place of ROOT/src that breaks the thread rule of README.md (tests/ThreadRule.awk):
# only the thread factory src/platform/Threads.cpp names threads and pools. Every file of src is
# read, whatever its name ends in.
# Usage: tests/ThreadRule.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
mapfile -t files < <(find "$root/src" -type f | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "No sources under $root/src" >&2
  exit 1
fi
exec awk -v root="$root" -v factory=src/platform/Threads.cpp -f "$(dirname "$0")/ThreadRule.awk" "${files[@]}"

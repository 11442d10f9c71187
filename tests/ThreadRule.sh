#!/usr/bin/env bash
# Names every place of ROOT/src that breaks the thread rule of README.md (tests/ThreadRule.awk).
# Usage: tests/ThreadRule.sh ROOT
set -euo pipefail
root=$(cd "$1" && pwd)
mapfile -t files < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "No sources under $root/src" >&2
  exit 1
fi
exec awk -v root="$root" -f "$(dirname "$0")/ThreadRule.awk" pass=1 "${files[@]}" pass=2 "${files[@]}"

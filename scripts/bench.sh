#!/usr/bin/env bash
# Builds the benchmark in Release, makes a large GEDCOM file by repeating the records of
# pres2020.ged 100 times with renamed identifiers (about 115 MB, 4.9 million lines; made by
# scripts/big-files.sh) and loads it.
# Usage: scripts/bench.sh [--lines] [--persons [--given TEXT]] [--anonymise OPTIONS [--after-year YEAR]] [FILE.ged]   (without FILE the large file is made and used)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${VNT_BENCH_BUILD_DIR:-$here/build-release}"

args=()
file=""
while [ $# -gt 0 ]; do
  case "$1" in
    --lines|--persons) args+=("$1") ;;
    --given|--anonymise|--after-year) args+=("$1" "${2-}"); shift ;;
    *) file="$1" ;;
  esac
  shift
done

cmake -S "$here" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target varnolt-bench >/dev/null

[ -n "$file" ] || file="$("$here/scripts/big-files.sh" big100)"

echo "benchmark file: $file ($(du -h "$file" | cut -f1), $(wc -l < "$file") lines)" >&2
exec "$BUILD_DIR/bench/varnolt-bench" "${args[@]}" "$file"

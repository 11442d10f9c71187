#!/usr/bin/env bash
# Builds the benchmark in Release, makes a large GEDCOM file by repeating the records of
# pres2020.ged 100 times with renamed identifiers (about 115 MB, 4.9 million lines) and loads it.
# Usage: scripts/bench.sh [--lines] [--persons [--given TEXT]] [--anonymise OPTIONS [--after-year YEAR]] [FILE.ged]   (without FILE the large file is made and used)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${VNT_BENCH_BUILD_DIR:-$here/build-release}"
SAMPLES="${VNT_SAMPLES_DIR:-$here/tests/data/gedcom-samples}"
WORK="${VNT_BENCH_DIR:-${TMPDIR:-/tmp}/varnolt-bench}"
COPIES="${VNT_BENCH_COPIES:-100}"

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

if [ -z "$file" ]; then
  mkdir -p "$WORK"
  file="$WORK/pres2020x$COPIES.ged"
  if [ ! -s "$file" ] || [ "$SAMPLES/pres2020.ged" -nt "$file" ]; then
    # Header once, then the records COPIES times, each copy's identifiers renamed
    # (@I1@ becomes @I1-K7@ in copy 7), then the trailer.
    perl -e '
      my ($in, $copies) = @ARGV;
      open(my $f, "<:raw", $in) or die "$in: $!";
      my @lines = <$f>;
      close $f;
      my $head = 1;
      $head++ while $head < @lines && $lines[$head] !~ /^0 /;
      my $trailer = $#lines;
      $trailer-- while $trailer > $head && $lines[$trailer] !~ /^0 TRLR/;
      binmode STDOUT;
      print @lines[0 .. $head - 1];
      for my $k (1 .. $copies) {
        for my $i ($head .. $trailer - 1) {
          my $line = $lines[$i];
          $line =~ s/\@([^\@\s]+)\@/\@$1-K$k\@/g;
          print $line;
        }
      }
      print @lines[$trailer .. $#lines];
    ' "$SAMPLES/pres2020.ged" "$COPIES" > "$file.tmp"
    mv "$file.tmp" "$file"
  fi
fi

echo "benchmark file: $file ($(du -h "$file" | cut -f1), $(wc -l < "$file") lines)" >&2
exec "$BUILD_DIR/bench/varnolt-bench" "${args[@]}" "$file"

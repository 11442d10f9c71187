#!/usr/bin/env bash
# Makes the large GEDCOM files the speed figures are taken on, each the same byte for byte every time
# (a file already made is kept unless this script or its source is newer), and prints their paths:
#   big100     pres2020.ged's records repeated 100 times (VNT_BENCH_COPIES) with renamed
#              identifiers: pres2020x100.ged, about 115 MB, 4.9 million lines
#   big400     the same with the records 400 times: pres2020x400.ged, about 460 MB, 19.8 million
#              lines (the size of the largest files people keep)
#   levelless  that file with the level cut off every line between the header and the trailer,
#              so all its 4.9 million lines are top-level rows: pres2020x100-levelless.ged
#   families   1,500,000 persons (name, sex, birth date) in 500,000 families of husband, wife and
#              one child, linked both ways (FAMS, FAMC): families-s1.ged (the seed in its name),
#              about 11 million lines, 170 MB; names and dates from small lists, drawn from SEED
#   records    4,900,000 records of one line (0 @In@ INDI): records4900000.ged, about 90 MB
# Usage: scripts/big-files.sh [--seed SEED] [FILE...]   (without FILE: all but big400)
# The files go to VNT_BENCH_DIR (/tmp/varnolt-bench by default), never into the repository.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
SAMPLES="${VNT_SAMPLES_DIR:-$here/tests/data/gedcom-samples}"
WORK="${VNT_BENCH_DIR:-${TMPDIR:-/tmp}/varnolt-bench}"
COPIES="${VNT_BENCH_COPIES:-100}"
seed=1
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed="${2:?--seed needs a number}"; shift ;;
    big100|big400|levelless|families|records) names+=("$1") ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
  shift
done
[[ "$seed" =~ ^[0-9]+$ ]] || { echo "the seed is a number: $seed" >&2; exit 2; }
[ ${#names[@]} -gt 0 ] || names=(big100 levelless families records)
mkdir -p "$WORK"

# True when FILE must be made (again): missing, empty, or older than what it is made from.
stale() {
  local file="$1" source
  shift
  [ -s "$file" ] || return 0
  for source in "$0" "$@"; do [ "$source" -nt "$file" ] && return 0; done
  return 1
}

# Writes a file through a temporary beside it, so a stopped run leaves no half file behind.
make_file() {
  local file="$1"
  shift
  "$@" > "$file.tmp"
  mv "$file.tmp" "$file"
}

# The header and submitter of the generated files.
header() {
  printf '0 HEAD\n1 SOUR VARNOLT\n2 NAME Varnolt figures\n1 SUBM @U1@\n1 GEDC\n2 VERS 5.5.1\n'
  printf '2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n0 @U1@ SUBM\n1 NAME Figures\n'
}

big100() {
  # Header once, then the records COPIES times (or $1 times), each copy's identifiers renamed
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
  ' "$SAMPLES/pres2020.ged" "${1:-$COPIES}"
}

levelless() {
  # The header's lines start with HEAD up to the first other record; the trailer keeps its level.
  perl -ne '
    BEGIN { binmode STDIN; binmode STDOUT; }
    if ($. > 1 && !$body && /^0 /) { $body = 1; }
    s/^\d+ // if $body && !/^0 TRLR/;
    print;
  ' "$1"
}

families() {
  header
  perl -e '
    use strict;
    use warnings;
    my ($seed, $families) = @ARGV;
    # A linear congruential generator of its own: the same file on every machine and perl.
    my $state = $seed & 0xffffffff;
    sub draw { $state = ($state * 1103515245 + 12345) & 0xffffffff; return ($state >> 8) % $_[0]; }
    my @male = qw(Johann Friedrich Heinrich Karl Wilhelm Georg Peter Jakob Andreas Michael Josef Paul);
    my @female = qw(Anna Maria Elisabeth Katharina Margaretha Barbara Sophie Christina Luise Käthe Eva Rosa);
    my @surname = qw(Müller Schmidt Schneider Fischer Weber Meyer Wagner Becker Schulz Hoffmann Schäfer Koch
                     Bauer Richter Klein Wolf Schröder Neumann Schwarz Zimmermann Braun Krüger Hofmann Hartmann);
    my @month = qw(JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC);
    binmode STDOUT, ":raw";
    my $out = "";
    my $person = sub {
      my ($id, $sex, $surname, $year, $link, $family) = @_;
      my $given = $sex eq "M" ? $male[draw(scalar @male)] : $female[draw(scalar @female)];
      my $date = (1 + draw(28)) . " " . $month[draw(12)] . " $year";
      $out .= "0 \@I$id\@ INDI\n1 NAME $given /$surname/\n1 SEX $sex\n1 BIRT\n2 DATE $date\n1 $link \@F$family\@\n";
    };
    for my $f (1 .. $families) {
      my $year = 1700 + draw(230);
      my $surname = $surname[draw(scalar @surname)];
      $person->(3 * $f - 2, "M", $surname, $year, "FAMS", $f);
      $person->(3 * $f - 1, "F", $surname[draw(scalar @surname)], $year + draw(6), "FAMS", $f);
      $person->(3 * $f, draw(2) ? "M" : "F", $surname, $year + 20 + draw(15), "FAMC", $f);
      if (length $out > 1 << 20) { print $out; $out = ""; }
    }
    for my $f (1 .. $families) {
      $out .= "0 \@F$f\@ FAM\n1 HUSB \@I" . (3 * $f - 2) . "\@\n1 WIFE \@I" . (3 * $f - 1) . "\@\n1 CHIL \@I" . (3 * $f) . "\@\n";
      if (length $out > 1 << 20) { print $out; $out = ""; }
    }
    print $out;
  ' "$1" 500000
  printf '0 TRLR\n'
}

records() {
  header
  perl -e 'my $out = ""; for my $i (1 .. 4900000) { $out .= "0 \@I$i\@ INDI\n"; if (length $out > 1 << 20) { print $out; $out = ""; } } print $out;'
  printf '0 TRLR\n'
}

big100_file="$WORK/pres2020x$COPIES.ged"
for name in "${names[@]}"; do
  case "$name" in
    big100) file="$big100_file"; stale "$file" "$SAMPLES/pres2020.ged" && make_file "$file" big100 ;;
    big400) file="$WORK/pres2020x400.ged"; stale "$file" "$SAMPLES/pres2020.ged" && make_file "$file" big100 400 ;;
    levelless)
      stale "$big100_file" "$SAMPLES/pres2020.ged" && make_file "$big100_file" big100
      file="$WORK/pres2020x$COPIES-levelless.ged"
      stale "$file" "$big100_file" && make_file "$file" levelless "$big100_file" ;;
    families) file="$WORK/families-s$seed.ged"; stale "$file" && make_file "$file" families "$seed" ;;
    records) file="$WORK/records4900000.ged"; stale "$file" && make_file "$file" records ;;
  esac
  echo "$file"
done

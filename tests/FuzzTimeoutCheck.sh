#!/usr/bin/env bash
# scripts/fuzz.sh after a timeout, with a stand-in for a fuzz target (no clang, no build): the
# script runs in a copy of itself in a scratch tree whose cmake and dpkg do nothing, and whose
# target writes every call into a log. Two cases:
#   an input that runs in time alone: the target is fuzzed again, with another seed, for the time
#     it had left, and the script passes;
#   an input that times out alone too: a finding, the script fails and fuzzes no more.
# Usage: tests/FuzzTimeoutCheck.sh SCRIPTS_FUZZ_SH
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*/calls "$work"/*/build-fuzz/fuzz_decoders.out; do [ -f "$f" ] && { echo "-- $f"; cat "$f"; }; done
  exit 1
}

# case NAME ALONE_STATUS: a tree whose target times out on its first call and, run alone on that
# input, exits with ALONE_STATUS (0: in time; 70: libFuzzer's status of a timeout).
make_case() {
  local tree=$work/$1
  mkdir -p "$tree/scripts" "$tree/bin" "$tree/build-fuzz/fuzz" "$tree/samples"
  cp "$script" "$tree/scripts/fuzz.sh"
  printf '#!/bin/sh\nexit 0\n' >"$tree/bin/cmake"
  printf '#!/bin/sh\nexit 0\n' >"$tree/bin/dpkg"
  cat >"$tree/build-fuzz/fuzz/fuzz_decoders" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$tree/calls"
case "\$*" in
  *timeout-unit*) exit $2 ;;
esac
if [ ! -f "$tree/timed-out" ]; then
  touch "$tree/timed-out" "$tree/timeout-unit"
  echo "==4711== ERROR: libFuzzer: timeout after 21 seconds"
  echo "artifact_prefix='./'; Test unit written to $tree/timeout-unit"
  exit 70
fi
exit 0
EOF
  chmod +x "$tree/bin/"* "$tree/build-fuzz/fuzz/fuzz_decoders"
  (cd "$tree" && PATH="$tree/bin:$PATH" VNT_SAMPLES_DIR="$tree/samples" bash scripts/fuzz.sh 60 fuzz_decoders \
    >"$tree/output" 2>&1)
}

make_case in-time 0
status=$?
calls=$work/in-time/calls
[ "$status" = 0 ] || fail "a timeout whose input runs in time alone failed the run (status $status)"
[ "$(grep -c 'timeout-unit' "$calls")" = 1 ] || fail "the input was not run alone once"
[ -e "$work/in-time/timeout-unit" ] && fail "the input that ran in time was kept as a finding"
[ "$(grep -vc 'timeout-unit' "$calls")" = 2 ] || fail "the target was not fuzzed again after the timeout"
again=$(grep -v 'timeout-unit' "$calls" | tail -n 1)
left=$(sed -n 's/.*-max_total_time=\([0-9]*\).*/\1/p' <<<"$again")
[ -n "$left" ] && [ "$left" -gt 0 ] && [ "$left" -le 60 ] || fail "fuzzed again for '$left' s, not the time left of 60 s"
grep -q -- '-seed=1 ' "$calls" || fail "the first run has not the fixed seed"
grep -q -- '-seed=1 ' <<<"$again" && fail "fuzzed again with the seed that timed out"

make_case hang 70
status=$?
calls=$work/hang/calls
[ "$status" != 0 ] || fail "an input that times out alone too passed"
[ "$(grep -vc 'timeout-unit' "$calls")" = 1 ] || fail "the target was fuzzed again after a finding"
echo "PASS"

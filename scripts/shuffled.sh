#!/usr/bin/env bash
# Runs one test program in one process with its tests shuffled and repeated, so that a test that
# leans on what an earlier one left behind fails. The seed is chosen here and printed first: the
# same order comes back with the printed command.
# Usage: scripts/shuffled.sh PROGRAM [REPEAT] [GTEST ARGUMENTS ...]   (REPEAT: default 3)
set -euo pipefail
program=$1
repeat=${2:-3}
shift $(($# < 2 ? $# : 2))
# GoogleTest takes seeds 1..99999; every repetition after the first uses the next seed.
seed=${VNT_SHUFFLE_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}
echo "== $program, shuffled: QT_QPA_PLATFORM=offscreen $program --gtest_shuffle --gtest_repeat=$repeat --gtest_random_seed=$seed $*"
QT_QPA_PLATFORM=offscreen timeout "${VNT_SHUFFLE_TIMEOUT:-600}" "$program" --gtest_shuffle \
  --gtest_repeat="$repeat" --gtest_random_seed="$seed" --gtest_brief=1 "$@"

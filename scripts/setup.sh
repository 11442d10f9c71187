#!/usr/bin/env bash
# Installs what the build and the tests need, only what is missing, then configures and builds.
# Usage: [VNT_CMAKE_ARGS=...] scripts/setup.sh [BUILD_DIR] [BUILD_TYPE] [TARGET ...]   (default: every target)
#        VNT_INSTALL_ONLY=1 scripts/setup.sh   (the packages alone)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
BUILD_TYPE=${2:-RelWithDebInfo}
shift $(($# < 2 ? $# : 2))
TARGETS=()
[ $# -gt 0 ] && TARGETS=(--target "$@")

PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-translations-l10n fonts-dejavu-core libicu-dev libpcre2-dev libmimalloc-dev libgtest-dev xvfb xauth pkg-config)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# VNT_INSTALL_ONLY=1: only the packages (CI installs first, then builds side by side).
[ "${VNT_INSTALL_ONLY:-0}" = 1 ] && exit 0

# One configuration for every script, so that scripts/run.sh and scripts/test.sh share what the
# other built: warnings are errors, as in CI. VNT_CMAKE_ARGS: further configure options, e.g.
# "-DVNT_SANITIZE=thread" (or "-DVNT_WERROR=OFF" for a compiler that warns more).
# CMAKE_BUILD_PARALLEL_LEVEL limits the build's parallel jobs.
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVNT_WERROR=ON ${VNT_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" "${TARGETS[@]}"

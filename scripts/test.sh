#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Warnings are errors here, as in CI.
VNT_CMAKE_ARGS="-DVNT_WERROR=ON ${VNT_CMAKE_ARGS:-}" scripts/setup.sh build
cd build
ctest --output-on-failure --timeout 600 -j "$(nproc)"

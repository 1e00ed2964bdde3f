#!/usr/bin/env bash
# Builds the library and runs the whole test suite.
#   scripts/test.sh [extra CMake arguments...]
# BUILD_DIR (default: build) names the build directory; ZVMF_WERROR=ON makes warnings errors (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DZVMF_BUILD_TESTS=ON ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds the library and runs the whole test suite.
#   scripts/test.sh [--preset NAME] [extra CMake arguments...]
# BUILD_DIR (default: build) names the build directory. With --preset, the build starts from that
# configure preset of CMakePresets.json, in BUILD_DIR all the same.
# ZVMF_WERROR=ON makes warnings errors (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh
build=${BUILD_DIR:-build}
preset=()
if [[ ${1:-} == --preset ]]; then
  preset=(--preset "${2:?scripts/test.sh: --preset needs a name}")
  shift 2
fi
cmake -S . -B "$build" "${preset[@]}" -DZVMF_BUILD_TESTS=ON ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} "$@"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds the library and runs the whole test suite.
#   scripts/test.sh [--preset NAME] [extra CMake arguments...]
# BUILD_DIR (default: build) names the build directory. With --preset, the build starts from that
# configure preset of CMakePresets.json, in BUILD_DIR all the same.
# ZVMF_WERROR=ON makes warnings errors (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh --tests
build=${BUILD_DIR:-build}
preset=()
if [[ ${1:-} == --preset ]]; then
  preset=(--preset "${2:?scripts/test.sh: --preset needs a name}")
  shift 2
fi
cmake -S . -B "$build" "${preset[@]}" -DZVMF_BUILD_TESTS=ON ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} "$@"
cmake --build "$build" -j "$(nproc)"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?

# The skipped tests, each with the message that GoogleTest printed between its "file:line: Skipped"
# line and its "[  SKIPPED ]" line, as ctest's log of the run holds them.
skips=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; next }
  /: Skipped$/ { reading = 1; next }
  /^\[  SKIPPED \] / { reading = 0; next }
  reading { reason = reason (reason == "" ? "" : "; ") $0; next }
  /^Skip regular expression found in output/ {
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
  }' "$build/Testing/Temporary/LastTest.log" | sort)
if [[ -n $skips ]]; then
  echo "Skipped tests, with the reasons they give:"
  echo "$skips"
else
  echo "No test was skipped."
fi
exit $status

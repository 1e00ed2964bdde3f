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
# ctest lists the tests that it skipped, and those disabled, in LastTestsDisabled.log, as
# NUMBER:NAME; the reason is the message that GoogleTest printed between a case's
# "FILE:LINE: Skipped" line and its "[  SKIPPED ]" line, which the skipped cases print again when
# run once more on their own. (LastTest.log cannot serve: the checks that run ctest themselves
# write it too.)
skip_list=$build/Testing/Temporary/LastTestsDisabled.log
rm -f "$skip_list"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?

if [[ -s $skip_list ]]; then
  echo "Skipped tests, with the reasons they give:"
  numbers=$(cut -d : -f 1 "$skip_list" | paste -s -d ,)
  ctest --test-dir "$build" -V -I "0,0,0,$numbers" 2>&1 | awk '
    FNR == NR { split($0, entry, ":"); name[entry[1]] = substr($0, length(entry[1]) + 2); next }
    !match($0, /^[0-9]+: /) { next }
    {
      number = substr($0, 1, RLENGTH - 2)
      text = substr($0, RLENGTH + 1)
    }
    text ~ /: Skipped$/ { reading[number] = 1; next }
    text ~ /^\[  SKIPPED \] / { reading[number] = 0; next }
    reading[number] { reason[number] = reason[number] (reason[number] == "" ? "" : "; ") text }
    END {
      for (number in name) {
        print "  " name[number] ": " (number in reason ? reason[number] : "(disabled, or no reason given)")
      }
    }' "$skip_list" - | sort
else
  echo "No test was skipped."
fi
exit $status

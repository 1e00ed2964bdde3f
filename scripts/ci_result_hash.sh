#!/usr/bin/env bash
# Prints the result hash of a build: the line "result hash: ..." of the test program
# test_result_hash, without its prefix. CI compares it between builds.
#   scripts/ci_result_hash.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: scripts/ci_result_hash.sh BUILD_DIR}
output=$("$build/tests/test_result_hash" --gtest_filter=ResultHash.PrintsHashOfEveryResult)
hash=$(sed -n 's/^result hash: //p' <<<"$output")
if [[ -z $hash || $hash == *$'\n'* ]]; then
  echo "$output" >&2
  echo "ci_result_hash.sh: no single 'result hash:' line from $build/tests/test_result_hash" >&2
  exit 1
fi
echo "$hash"

#!/usr/bin/env bash
# Prints the result hash of a build: the line "result hash: ..." of the test program
# test_result_hash, without its prefix. CI compares it between builds and CPUs.
#   scripts/ci_result_hash.sh BUILD_DIR
# ZVMF_EMULATOR, if set, is the command that runs the program (an emulated CPU: qemu-x86_64 -cpu X).
set -euo pipefail
build=${1:?usage: scripts/ci_result_hash.sh BUILD_DIR}
read -r -a emulator <<<"${ZVMF_EMULATOR:-}"
output=$("${emulator[@]}" "$build/tests/test_result_hash" --gtest_filter=ResultHash.PrintsHashOfEveryResult)
hash=$(sed -n 's/^result hash: //p' <<<"$output")
if [[ -z $hash || $hash == *$'\n'* ]]; then
  echo "$output" >&2
  echo "ci_result_hash.sh: no single 'result hash:' line from $build/tests/test_result_hash" >&2
  exit 1
fi
echo "$hash"

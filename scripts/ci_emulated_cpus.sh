#!/usr/bin/env bash
# Runs the solver-version, flushing and rounding-mode tests and the result hash of a build on the
# emulated CPUs of tests/dispatch/emulated_cpus.txt (Debian's qemu-user): Nehalem, x86-64 without
# AVX or FMA, where the library takes its baseline versions, and Haswell, with AVX2 and FMA. Each
# version of the quadratic solver then runs somewhere: the native CPU takes the others. The result
# hash must be the same on every CPU.
#   scripts/ci_emulated_cpus.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/ci_emulated_cpus.sh BUILD_DIR}
scripts/check_deps.sh --tests qemu-user

# Configured again, so that the build's ctest finds the emulator: the dispatch test then runs on
# each emulated CPU too (tests/dispatch).
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
ctest --test-dir "$build" --output-on-failure -R '^ZvMfDispatch\.'
native=$(scripts/ci_result_hash.sh "$build")
echo "  native: $native"
status=0
while read -r cpu _; do
  emulator=(qemu-x86_64 -cpu "$cpu")
  hash=$(ZVMF_EMULATOR="${emulator[*]}" scripts/ci_result_hash.sh "$build" </dev/null)
  echo "  $cpu: $hash"
  [[ $hash == "$native" ]] || { echo "The result hash on $cpu differs." >&2; status=1; }
  for program in tests/quadratic_versions/test_quadratic_versions tests/test_flush_subnormals \
                 tests/test_rounding_modes; do
    "${emulator[@]}" "$build/$program" --gtest_brief=1 </dev/null 2>/dev/null || {
      echo "$program failed on $cpu" >&2
      status=1
    }
  done
done <tests/dispatch/emulated_cpus.txt
exit $status

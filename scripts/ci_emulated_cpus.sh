#!/usr/bin/env bash
# Runs the matrix of the quadratic solver's versions and environments, the rounding-mode tests and
# the result hash of a build on the emulated CPUs of tests/dispatch/emulated_cpus.txt (Debian's
# qemu-user): Nehalem, x86-64 without AVX or FMA, where the library binds its baseline version;
# Haswell, with AVX2 and FMA (avx2); and Opteron_G5, with AVX and FMA but not AVX2 (fma). Each
# x86-64 version of the quadratic solver but avx512 then runs and is bound somewhere, avx512 where
# the native CPU has it. The result hash must be the same on every CPU.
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
# The CPUs run side by side, each program's output in BUILD_DIR/emulated_cpus/CPU-PROGRAM.log, of
# which a failure prints the end; qemu's warnings about CPU features it does not emulate go to
# stderr, which is dropped.
logs=$build/emulated_cpus
rm -rf "$logs"
mkdir -p "$logs"
# run_on CPU: the result hash and the test programs on one emulated CPU; fails if any fails.
run_on() {
  local cpu=$1 hash program log failed=0
  local emulator=(qemu-x86_64 -cpu "$cpu")
  hash=$(ZVMF_EMULATOR="${emulator[*]}" scripts/ci_result_hash.sh "$build" </dev/null 2>/dev/null)
  echo "  $cpu: $hash"
  [[ $hash == "$native" ]] || { echo "The result hash on $cpu differs." >&2; failed=1; }
  for program in tests/quadratic_versions/test_quadratic_versions tests/test_rounding_modes; do
    log=$logs/$cpu-$(basename "$program").log
    if "${emulator[@]}" "$build/$program" </dev/null >"$log" 2>/dev/null; then
      echo "  $cpu: $(basename "$program"): $(grep -E '^\[  (PASSED  |SKIPPED )\] [0-9]+ test' "$log" | tr -s ' ' | paste -sd ' ')"
    else
      echo "$program failed on $cpu; the end of $log:" >&2
      tail -n 60 "$log" >&2
      failed=1
    fi
  done
  return $failed
}
pids=()
while read -r cpu _; do
  run_on "$cpu" &
  pids+=($!)
done <tests/dispatch/emulated_cpus.txt
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status

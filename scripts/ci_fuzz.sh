#!/usr/bin/env bash
# Builds the libFuzzer target with clang (the fuzz preset of CMakePresets.json), the library
# instrumented and checked by AddressSanitizer and UndefinedBehaviorSanitizer as well, runs it once
# over the seed corpus, and then fuzzes a copy of the corpus for a bounded time, one job per core:
# two thirds of the time as it is, one third with ZVMF_FUZZ_FLUSH=1, which checks the quadratic
# solvers under flushed subnormals too. A failure leaves the input in BUILD_DIR/fuzz-run/artifacts/
# and prints its bytes and the fuzzer's account of it.
#   scripts/ci_fuzz.sh BUILD_DIR SECONDS [extra libFuzzer arguments...]
# ZVMF_WERROR=ON makes warnings errors, as in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/ci_fuzz.sh BUILD_DIR SECONDS [libFuzzer arguments...]}
seconds=${2:?usage: scripts/ci_fuzz.sh BUILD_DIR SECONDS [libFuzzer arguments...]}
shift 2

cmake --preset fuzz -B "$build" ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} >/dev/null
cmake --build "$build" -j "$(nproc)" --target zvmf_fuzzer
fuzzer=$build/tests/fuzz/zvmf_fuzzer

echo "-- the seed corpus, each input once, as it is and while flushing subnormals"
"$fuzzer" -runs=0 tests/fuzz/corpus
ZVMF_FUZZ_FLUSH=1 "$fuzzer" -runs=0 tests/fuzz/corpus

run=$build/fuzz-run
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp tests/fuzz/corpus/* "$run/corpus/"
status=0
flush_seconds=$((seconds / 3))
for mode in 0 1; do
  mode_seconds=$((mode == 1 ? flush_seconds : seconds - flush_seconds))
  echo "-- fuzzing for ${mode_seconds}s$( ((mode == 1)) && echo ", flushing subnormals")"
  ZVMF_FUZZ_FLUSH=$mode "$fuzzer" -fork="$(nproc)" -max_total_time="$mode_seconds" -timeout=10 \
    -artifact_prefix="$run/artifacts/" "$@" "$run/corpus" >"$run/fuzz-$mode.log" 2>&1 || status=$?
  grep -E '^#[0-9]+:' "$run/fuzz-$mode.log" | tail -n 1 || true
  if ((status != 0)) || [[ -n $(ls -A "$run/artifacts") ]]; then
    tail -n 40 "$run/fuzz-$mode.log"
    for input in "$run/artifacts"/*; do
      [[ -e $input ]] || continue
      echo "-- failing input $input:"
      od -A d -t x8 "$input"
      ZVMF_FUZZ_FLUSH=$mode "$fuzzer" "$input" 2>&1 |
        grep -E -A 3 '^zvmf_fuzzer:|ERROR|runtime error' || true
    done
    exit 1
  fi
done

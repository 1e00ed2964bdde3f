#!/usr/bin/env bash
# Builds the libFuzzer target with clang (the fuzz preset of CMakePresets.json), the library
# instrumented and checked by AddressSanitizer and UndefinedBehaviorSanitizer as well, runs it once
# over the seed corpus, and then fuzzes a copy of the corpus for a bounded time, one job per core. A failure leaves the input in
# BUILD_DIR/fuzz-run/artifacts/ and prints its bytes and the fuzzer's account of it.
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

echo "-- the seed corpus, each input once"
"$fuzzer" -runs=0 tests/fuzz/corpus

echo "-- fuzzing for ${seconds}s"
run=$build/fuzz-run
rm -rf "$run"
mkdir -p "$run/corpus" "$run/artifacts"
cp tests/fuzz/corpus/* "$run/corpus/"
status=0
"$fuzzer" -fork="$(nproc)" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$run/artifacts/" "$@" "$run/corpus" >"$run/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+:' "$run/fuzz.log" | tail -n 1 || true
if ((status != 0)) || [[ -n $(ls -A "$run/artifacts") ]]; then
  tail -n 40 "$run/fuzz.log"
  for input in "$run/artifacts"/*; do
    [[ -e $input ]] || continue
    echo "-- failing input $input:"
    od -A d -t x8 "$input"
    "$fuzzer" "$input" 2>&1 | grep -E -A 3 '^zvmf_fuzzer:|ERROR|runtime error' || true
  done
  exit 1
fi

#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints each implementation's time as a ratio to the baseline
# measured in the same run: the textbook formula for the quadratic solver, plain inline code for the
# tolerance tests and the special values. Installs missing packages as scripts/check_deps.sh does.
#   scripts/bench.sh [--smoke] [extra Google Benchmark arguments...]
# --smoke runs every benchmark once, briefly, to show that they build and run; its ratios mean
# nothing. BUILD_DIR (default: build-bench) names the build directory, REPETITIONS (default: 10)
# the repetitions of a full run. The raw results are left in BUILD_DIR/bench_results.json.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=false
if [[ ${1:-} == --smoke ]]; then
  smoke=true
  shift
fi

scripts/check_deps.sh libbenchmark-dev libgsl-dev libboost-dev python3
build=${BUILD_DIR:-build-bench}
jobs=$(nproc)
((jobs > 4)) && jobs=4
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZVMF_BUILD_BENCHMARKS=ON \
  -DZVMF_BUILD_TESTS=OFF -DZVMF_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target zvmf_bench

if $smoke; then
  run=(--benchmark_repetitions=1 --benchmark_min_time=0.001)
else
  # Random interleaving runs the repetitions of all benchmarks in random order, so that a slow
  # phase of a shared machine does not fall on one implementation only.
  run=(--benchmark_repetitions="${REPETITIONS:-10}" --benchmark_min_time=0.2
    --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true)
fi
results=$build/bench_results.json
"$build/bench/zvmf_bench" "${run[@]}" --benchmark_out="$results" --benchmark_out_format=json "$@"
echo
$smoke && echo "Smoke run: one short repetition each, the ratios below are not measurements."
python3 bench/ratio_table.py "$results"

#!/usr/bin/env bash
# Builds the benchmarks (the bench preset of CMakePresets.json, a Release build) and prints each
# implementation's time as a ratio to the baseline measured in the same run: the textbook formula
# for the quadratic solver, plain inline code for the tolerance tests and the special values.
# Installs missing packages as scripts/check_deps.sh does.
#   scripts/bench.sh [--smoke] [extra Google Benchmark arguments...]
# A repetition is one run of the benchmark program, in which the implementations compared with each
# other are measured one after the other; the tables give the median over the repetitions of the
# ratios. --smoke runs every benchmark once, briefly, to show that they build and run; its ratios
# mean nothing. BUILD_DIR (default: build-bench) names the build directory, REPETITIONS (default:
# 20) the repetitions of a full run. The raw results are left in BUILD_DIR/bench-results/.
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
cmake --preset bench -B "$build" ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} >/dev/null
# The accuracy report too, which is built beside the benchmarks, so that it keeps building.
cmake --build "$build" -j "$jobs" --target zvmf_bench zvmf_bench_versions zvmf_accuracy_report

if $smoke; then
  repetitions=1
  timing=(--benchmark_min_time=0.001)
else
  repetitions=${REPETITIONS:-20}
  timing=(--benchmark_min_time=0.05 --benchmark_min_warmup_time=0.02)
fi
results=$build/bench-results
rm -rf "$results"
mkdir -p "$results"
# zvmf_bench measures the library as callers get it; zvmf_bench_versions each version of the
# quadratic solver that this CPU can run, called directly. A program whose benchmarks the arguments
# (a --benchmark_filter) leave out altogether writes an empty results file: it is named, and not
# run again.
programs=(zvmf_bench zvmf_bench_versions)
for ((run = 1; run <= repetitions; ++run)); do
  echo "run $run of $repetitions" >&2
  matching=()
  for program in "${programs[@]}"; do
    out=$results/$program-run$run.json
    "$build/bench/$program" "${timing[@]}" --benchmark_out="$out" --benchmark_out_format=json \
      "$@" >"$results/$program-run$run.txt"
    if [[ -s $out ]]; then
      matching+=("$program")
    else
      echo "bench.sh: $program runs no benchmark with the arguments '$*'; it is left out" >&2
      rm -f "$out"
    fi
  done
  programs=("${matching[@]}")
  if ((${#programs[@]} == 0)); then
    echo "bench.sh: no benchmark ran: neither zvmf_bench nor zvmf_bench_versions has one that" \
         "the arguments '$*' select" >&2
    exit 1
  fi
done
echo
$smoke && echo "Smoke run: one short repetition each, the ratios below are not measurements."
python3 bench/ratio_table.py "$results"/*-run*.json

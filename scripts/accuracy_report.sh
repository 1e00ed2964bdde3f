#!/usr/bin/env bash
# Measures the quadratic solver against the textbook formula, GSL and Boost.Math on the reference
# test's equation categories, and writes docs/accuracy.md with its plots docs/accuracy_gap.png and
# docs/accuracy_magnitude.png. Installs missing packages as scripts/check_deps.sh does.
#   scripts/accuracy_report.sh [EQUATIONS_PER_CATEGORY (default 100000)]
# BUILD_DIR (default: build-accuracy) names the build directory; the plots' data stay in
# BUILD_DIR/accuracy/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The report is built beside the benchmarks (bench/), from the bench preset of CMakePresets.json.
scripts/check_deps.sh libbenchmark-dev libgsl-dev libboost-dev gnuplot-nox
build=${BUILD_DIR:-build-accuracy}
jobs=$(nproc)
((jobs > 4)) && jobs=4
cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target zvmf_accuracy_report

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
environment="${cpu:-unknown processor}, $(uname -s) $(uname -r) $(uname -m); CMake Release build"
results=$build/accuracy
mkdir -p "$results"
"$build/bench/zvmf_accuracy_report" "$results" "$environment" "$@"
gnuplot -e "data_dir='$results'; output_dir='$results'" scripts/accuracy_plots.gp
cp "$results/accuracy.md" "$results/accuracy_gap.png" "$results/accuracy_magnitude.png" docs/
echo "wrote docs/accuracy.md, docs/accuracy_gap.png and docs/accuracy_magnitude.png"

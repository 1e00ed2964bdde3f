#!/usr/bin/env bash
# Builds the library, runs the example programs, and solves a sample equation with the zvmf tool.
# Needs CMake and a compiler only. BUILD_DIR (default: build) names the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DZVMF_BUILD_EXAMPLES=ON -DZVMF_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zvmf_example zvmf_batch_example zvmf
"$build/examples/zvmf_example"
echo '$ zvmf_batch_example    # a thousand equations in one call of solve_batch'
"$build/examples/zvmf_batch_example"
echo '$ zvmf solve 2 -3 1    # 2 - 3x + x^2 = 0'
"$build/tools/zvmf/zvmf" solve 2 -3 1

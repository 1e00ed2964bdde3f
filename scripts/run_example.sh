#!/usr/bin/env bash
# Builds the library, runs the example program, and solves a sample equation with the zvmf tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zvmf_example zvmf
build/examples/zvmf_example
echo '$ zvmf solve 2 -3 1    # 2 - 3x + x^2 = 0'
build/tools/zvmf/zvmf solve 2 -3 1

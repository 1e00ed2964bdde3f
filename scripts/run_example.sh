#!/usr/bin/env bash
# Builds the library and runs the example program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zvmf_example
build/examples/zvmf_example

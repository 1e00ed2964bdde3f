#!/usr/bin/env bash
# Runs the test programs of a build under valgrind's memcheck. Any error that valgrind reports, or a
# definite leak, fails.
#   scripts/ci_valgrind.sh BUILD_DIR
# The tests come from ctest. Each GoogleTest program whose cases ctest discovered runs once with all
# its cases; a test added with a command of its own runs that command. The programs run in
# parallel, one per core; each one's output is left in BUILD_DIR/valgrind/.
#
# Not run under valgrind:
#   - test_no_allocation: valgrind puts its own allocator in place of the program's replacement
#     operator new and malloc, so the program would count valgrind's calls, not its own.
#   - ZvMfLoad.SubnormalsFlushedAtLoadAreNotReported: it loads the library with subnormals flushed
#     to zero (MXCSR FTZ/DAZ), which valgrind does not emulate.
#   - test_rounding_modes, and the cells of test_quadratic_versions in a directed rounding mode:
#     valgrind rounds SSE arithmetic to nearest whatever rounding mode MXCSR holds, so the other
#     modes cannot be tested under it.
#   - ZvMfDispatch.*: valgrind runs the program on a CPU of its own, without AVX-512, so the library
#     binds another version than the kernel's CPU flags (or the emulated CPU) call for. The
#     versions themselves run under valgrind in test_quadratic_versions.
#   - tests whose command is cmake itself (the command-line tool's cases, exports, install and
#     fast-math checks, and the Python tests, which cmake -E env starts): they drive the compiler
#     and other programs rather than run the library in their own process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/ci_valgrind.sh BUILD_DIR}
logs=$build/valgrind
rm -rf "$logs"
mkdir -p "$logs"
ctest --test-dir "$build" --show-only=json-v1 >"$logs/tests.json"

python3 scripts/ci_valgrind.py "$logs" "$(nproc)"

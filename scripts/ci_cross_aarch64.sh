#!/usr/bin/env bash
# Cross-builds the library, its tool, examples and tests for 64-bit Arm Linux (Debian's
# g++-aarch64-linux-gnu, cmake/toolchains/aarch64-linux-gnu.cmake), runs the tests under user-mode
# emulation (qemu-aarch64 -L /usr/aarch64-linux-gnu) as README.md says, and compares the result hash with the one of a
# native build. There the library has one target of the quadratic solver, the portable one, bound
# directly; it must compute the same bits as every x86-64 version.
#   scripts/ci_cross_aarch64.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR (default: build-aarch64)]
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?usage: scripts/ci_cross_aarch64.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR]}
build=${2:-build-aarch64}
scripts/check_deps.sh g++-aarch64-linux-gnu qemu-user googletest binutils pkg-config
emulator="qemu-aarch64 -L /usr/aarch64-linux-gnu"

# The three commands of README.md. The toolchain file names the emulator, through which ctest runs
# the Arm programs; GoogleTest is built for Arm from Debian's sources. The tests labelled host
# need the build machine to run the target's programs natively (tests/CMakeLists.txt).
cmake -S . -B "$build" --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -LE host -j "$(nproc)" --output-on-failure

native_hash=$(scripts/ci_result_hash.sh "$native")
arm_hash=$(ZVMF_EMULATOR=$emulator scripts/ci_result_hash.sh "$build")
echo "  native: $native_hash"
echo "  aarch64: $arm_hash"
if [[ $arm_hash != "$native_hash" ]]; then
  echo "The result hash on aarch64 differs from the native one." >&2
  exit 1
fi

#!/usr/bin/env bash
# Cross-builds the library and its test programs for 64-bit Arm Linux (Debian's
# g++-aarch64-linux-gnu, cmake/toolchains/aarch64-linux-gnu.cmake), runs the tests under user-mode
# emulation (qemu-aarch64 -L /usr/aarch64-linux-gnu) and compares the result hash with the one of a
# native build. There the library has one target of the quadratic solver, the portable one, bound
# directly; it must compute the same bits as every x86-64 version.
#   scripts/ci_cross_aarch64.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR (default: build-aarch64)]
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?usage: scripts/ci_cross_aarch64.sh NATIVE_BUILD_DIR [CROSS_BUILD_DIR]}
build=${2:-build-aarch64}
scripts/check_deps.sh g++-aarch64-linux-gnu qemu-user libgtest-dev googletest
emulator="qemu-aarch64 -L /usr/aarch64-linux-gnu"

# The library and its tests only: the tool, the examples and the installation are left out, and
# with them their checks, which run the host's programs.
cmake -S . -B "$build" --toolchain cmake/toolchains/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZVMF_BUILD_TESTS=ON -DZVMF_BUILD_TOOLS=OFF \
  -DZVMF_BUILD_EXAMPLES=OFF -DZVMF_INSTALL=OFF ${ZVMF_WERROR:+-DZVMF_WERROR=$ZVMF_WERROR} >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

# Left out of the run, since only the emulator runs an Arm program (the kernel does not):
#   ZvMfHostCore, ZvMfSubproject, ZvMfConfigure
#                                 cmake -P scripts that configure the library or a parent project
#                                 once more, without the toolchain file, and build and run it
#   SpecialValueGenerationDeathTest  death tests in the threadsafe style, which execute the test
#                                 program anew
host_only='^(ZvMfHostCore|ZvMfSubproject|ZvMfConfigure|SpecialValueGenerationDeathTest)\.'
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E "$host_only"

native_hash=$(scripts/ci_result_hash.sh "$native")
arm_hash=$(ZVMF_EMULATOR=$emulator scripts/ci_result_hash.sh "$build")
echo "  native: $native_hash"
echo "  aarch64: $arm_hash"
if [[ $arm_hash != "$native_hash" ]]; then
  echo "The result hash on aarch64 differs from the native one." >&2
  exit 1
fi

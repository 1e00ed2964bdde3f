# Cross-compiling for 64-bit Arm Linux with Debian's GNU toolchain (g++-aarch64-linux-gnu). The
# target's programs run under user-mode emulation (qemu-user), so that ctest and
# gtest_discover_tests run them as they run native ones.
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ZVMF_TARGET_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ZVMF_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZVMF_TARGET_TRIPLE}-g++)

# The target's libraries and headers live under /usr/aarch64-linux-gnu; programs of the build
# machine (cmake, the emulator) are found on its own PATH.
set(CMAKE_FIND_ROOT_PATH /usr/${ZVMF_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the target's dynamic loader and shared libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${ZVMF_TARGET_TRIPLE})

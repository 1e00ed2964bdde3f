#!/usr/bin/env bash
# Makes the packages of a build with cpack, a .deb and a .tar.gz, and checks them: both hold the same
# files; the consumer of tests/install builds against the .deb's contents, unpacked with dpkg -x
# into a scratch directory, through the CMake package and through pkg-config, and runs; so does the
# packaged zvmf tool.
#   scripts/ci_package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: scripts/ci_package.sh BUILD_DIR}")
packages=$build/packages
rm -rf "$packages"
if ! (cd "$build" && cpack -G "DEB;TGZ" >"$build/cpack.log" 2>&1); then
  cat "$build/cpack.log"
  exit 1
fi
deb=$(echo "$packages"/*.deb)
tgz=$(echo "$packages"/*.tar.gz)
version=$(dpkg-deb --field "$deb" Version)
echo "-- $(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"

scratch=$build/package-check
rm -rf "$scratch"
mkdir -p "$scratch/deb" "$scratch/tgz"
dpkg -x "$deb" "$scratch/deb"
tar -xzf "$tgz" -C "$scratch/tgz"
prefix=$scratch/deb/usr
tgz_top=$(echo "$scratch/tgz"/*)
list_files() { (cd "$1" && find . ! -type d | sort); }
if ! diff <(list_files "$prefix") <(list_files "$tgz_top"); then
  echo "ci_package.sh: the .deb (under /usr) and the .tar.gz hold different files" >&2
  exit 1
fi

libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
cxx_flags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")
for step in cmake_package pkg_config; do
  cmake -DSTEP=$step -DCMAKE="$(command -v cmake)" -DPREFIX="$prefix" -DLIBDIR="$libdir" \
    -DVERSION="$version" -DCXX="$cxx" -DCXX_FLAGS="$cxx_flags" \
    -DCONSUMER_DIR="$PWD/tests/install/consumer" -DWORK_DIR="$scratch/work" \
    -DPKG_CONFIG="$(command -v pkg-config)" -P tests/install/install_and_consume.cmake
done
tool_output=$(env -u LD_LIBRARY_PATH "$prefix/bin/zvmf" --version)
if [[ $tool_output != "zvmf $version (package ZvMf)" ]]; then
  echo "ci_package.sh: the packaged zvmf --version says '$tool_output'" >&2
  exit 1
fi
echo "-- $(basename "$deb") and $(basename "$tgz"): same files, consumer and tool run"

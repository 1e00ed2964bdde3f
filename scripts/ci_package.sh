#!/usr/bin/env bash
# Makes the packages of a build with cpack and checks them:
#   - the Debian packages are libzorvzvmf1, libzorvzvmf-dev, zorvzvmf-tools, zorvzv-stand-in and,
#     where the build has the Python package, python3-zorvzvmf;
#     each holds its own files, in the multiarch library directory, and no file is in two of them;
#     each depends on the others it needs, at the same version;
#   - the .tar.gz holds the files of all of them together;
#   - installed together into a throwaway root (extracted as dpkg -i would unpack them: dpkg
#     cannot run their ldconfig scripts inside a root without a shell), the consumer of
#     tests/install builds against them through the CMake package and through pkg-config (in C11
#     too) and runs, and so do the packaged zvmf tool and Python package; removing their files
#     leaves the root empty;
#   - the same sources built against a host core library (the stand-in, copied to /tmp) make no
#     stand-in package, and no package depends on one.
#   scripts/ci_package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: scripts/ci_package.sh BUILD_DIR}")
scripts/check_deps.sh dpkg-dev pkg-config  # dpkg-shlibdeps and dpkg-architecture; the consumer
scratch=$build/package-check
rm -rf "$scratch"
mkdir -p "$scratch"

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
version=$(cache_value "$build" CMAKE_PROJECT_VERSION)
libdir=$(cache_value "$build" CMAKE_INSTALL_LIBDIR)
cxx=$(cache_value "$build" CMAKE_CXX_COMPILER)
cxx_flags=$(cache_value "$build" CMAKE_CXX_FLAGS)
c_compiler=$(cache_value "$build" CMAKE_C_COMPILER)
# Whether the build packages the Python package (cmake/packaging.cmake names it only then).
python_package=OFF
grep -q python3-zorvzvmf "$build/CPackConfig.cmake" && python_package=ON
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
if [[ $libdir != "lib/$multiarch" ]]; then
  echo "ci_package.sh: the build installs its libraries to '$libdir', not lib/$multiarch" >&2
  exit 1
fi

fail() {
  echo "ci_package.sh: $*" >&2
  exit 1
}

# make_packages BUILD GENERATORS: runs cpack in BUILD, into BUILD/packages.
make_packages() {
  rm -rf "$1/packages"
  if ! (cd "$1" && cpack -G "$2" >"$1/cpack.log" 2>&1); then
    cat "$1/cpack.log"
    exit 1
  fi
}

deb_of() { echo "$1/packages/$2_${version}_$arch.deb"; }
# The files of a package, without the leading ./, sorted.
files_of() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./||' | grep -v '/$' | sort; }
# The packages of this project that a package depends on, with their versions, one a line.
own_depends_of() {
  dpkg-deb --field "$1" Depends | tr ',' '\n' | sed 's/^ *//' | grep -E '^(lib)?zorv' | sort || true
}

# check_names BUILD NAME...: the build's Debian packages are exactly these.
check_names() {
  local build=$1
  shift
  local actual expected
  actual=$(cd "$build/packages" && ls -- *.deb | sort)
  expected=$(for name in "$@"; do basename "$(deb_of "$build" "$name")"; done | sort)
  [[ $actual == "$expected" ]] || fail "the packages of $build are"$'\n'"$actual"$'\n'"expected"$'\n'"$expected"
}

# check_files DEB PATTERN...: every file of the package matches one of the extended regular
# expressions, and each expression matches a file.
check_files() {
  local deb=$1 pattern files
  shift
  files=$(files_of "$deb")
  for pattern in "$@"; do
    grep -Eqx "$pattern" <<<"$files" || fail "$(basename "$deb") has no file matching $pattern"
  done
  local alternatives
  alternatives=$(IFS='|'; echo "$*")
  local strays
  strays=$(grep -Evx "$alternatives" <<<"$files" || true)
  [[ -z $strays ]] || fail "$(basename "$deb") holds files that belong elsewhere:"$'\n'"$strays"
}

# check_depends DEB PACKAGE...: the package depends on exactly these packages of this project, at
# this version.
check_depends() {
  local deb=$1
  shift
  local expected actual
  expected=$(for name in "$@"; do echo "$name (= $version)"; done | sort)
  actual=$(own_depends_of "$deb")
  [[ $actual == "$expected" ]] ||
    fail "$(basename "$deb") depends on"$'\n'"${actual:-nothing of this project}"$'\n'"expected"$'\n'"${expected:-nothing of this project}"
}

lib="usr/$libdir"
version_re=${version//./\\.}
runtime_files=("$lib/libZORVzvmf\.so\.1" "$lib/libZORVzvmf\.so\.$version_re"
               "usr/share/doc/ZORVzvmf/LICENSE")
development_files=("usr/include/ZORVzvmf/zvmf[a-z_]*\.h" "$lib/libZORVzvmf\.so"
                   "$lib/cmake/ZORVzvmf/ZORVzvmf[A-Za-z-]*\.cmake" "$lib/pkgconfig/ZORVzvmf\.pc")
tool_files=("usr/bin/zvmf")
python_dir=usr/lib/python3/dist-packages/zvmf
python_files=("$python_dir/__init__\.py" "$python_dir/_ufuncs\.cpython-[a-z0-9_-]*\.so")
stand_in_files=("$lib/libZORVzv\.so(\.1|\.$version_re)?"
                "usr/include/ZORVzvmf/(zv_string|zv_export|ctb_assertion)\.h")

# The packages of the build against the stand-in.
make_packages "$build" "DEB;TGZ"
python_packages=()
[[ $python_package == ON ]] && python_packages=(python3-zorvzvmf)
check_names "$build" libzorvzvmf1 libzorvzvmf-dev zorvzvmf-tools zorvzv-stand-in "${python_packages[@]}"
check_files "$(deb_of "$build" libzorvzvmf1)" "${runtime_files[@]}"
check_files "$(deb_of "$build" libzorvzvmf-dev)" "${development_files[@]}"
check_files "$(deb_of "$build" zorvzvmf-tools)" "${tool_files[@]}"
check_files "$(deb_of "$build" zorvzv-stand-in)" "${stand_in_files[@]}"
check_depends "$(deb_of "$build" libzorvzvmf1)" zorvzv-stand-in
check_depends "$(deb_of "$build" libzorvzvmf-dev)" libzorvzvmf1 zorvzv-stand-in
check_depends "$(deb_of "$build" zorvzvmf-tools)" libzorvzvmf1
check_depends "$(deb_of "$build" zorvzv-stand-in)"
if [[ $python_package == ON ]]; then
  check_files "$(deb_of "$build" python3-zorvzvmf)" "${python_files[@]}"
  check_depends "$(deb_of "$build" python3-zorvzvmf)" libzorvzvmf1
fi
for deb in "$build"/packages/*.deb; do
  echo "-- $(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"
done
# Each package says what it holds in its synopsis, the first line of its description.
synopses=$(for deb in "$build"/packages/*.deb; do dpkg-deb --field "$deb" Description | head -n 1; done)
shared_synopses=$(sort <<<"$synopses" | uniq -d)
[[ -z $shared_synopses ]] || fail "packages share the synopsis"$'\n'"$shared_synopses"

# No file in two packages, and the archive holds them all.
all_files=$(for deb in "$build"/packages/*.deb; do files_of "$deb"; done | sort)
shared=$(uniq -d <<<"$all_files")
[[ -z $shared ]] || fail "files in more than one package:"$'\n'"$shared"
tgz=$(echo "$build"/packages/*.tar.gz)
mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
tgz_top=$(echo "$scratch/tgz"/*)
tgz_files=$(cd "$tgz_top" && find . ! -type d | sed 's|^\./|usr/|' | sort)
if ! diff <(echo "$all_files") <(echo "$tgz_files"); then
  fail "the .deb packages (under /usr) and $(basename "$tgz") hold different files"
fi

# Installed into a throwaway root, used, and removed.
root=$scratch/root
mkdir -p "$root"
for deb in "$build"/packages/*.deb; do dpkg-deb -x "$deb" "$root"; done
consumer_steps=(cmake_package pkg_config pkg_config_c)
[[ $python_package == ON ]] && consumer_steps+=(python)
for step in "${consumer_steps[@]}"; do
  cmake -DSTEP=$step -DCMAKE="$(command -v cmake)" -DPREFIX="$root/usr" -DLIBDIR="$libdir" \
    -DVERSION="$version" -DCXX="$cxx" -DCXX_FLAGS="$cxx_flags" -DC="${c_compiler:-cc}" \
    -DPYTHON="$(cache_value "$build" Python3_EXECUTABLE)" -DPYTHON_DIR=lib/python3/dist-packages \
    -DCONSUMER_DIR="$PWD/tests/install/consumer" -DWORK_DIR="$scratch/work" \
    -DPKG_CONFIG="$(command -v pkg-config)" -P tests/install/install_and_consume.cmake
done
tool_output=$(env -u LD_LIBRARY_PATH "$root/usr/bin/zvmf" --version)
[[ $tool_output == "zvmf $version (package ZvMf)" ]] ||
  fail "the packaged zvmf --version says '$tool_output'"
for deb in "$build"/packages/*.deb; do
  files_of "$deb" | (cd "$root" && xargs rm --)
done
find "$root" -depth -type d -empty -delete
[[ ! -e $root ]] || fail "removing the packages' files leaves:"$'\n'"$(find "$root")"
echo "-- the packages install together, a consumer and the tool run, and they remove cleanly"

# Built against a host core library: no stand-in package, and no dependency on one. The host's
# library lies outside the source tree, as a real one would (CMake exports no include directory
# inside it).
host=$(mktemp -d /tmp/zvmf-host-core.XXXXXX)
trap 'rm -rf "$host"' EXIT
mkdir -p "$host/include" "$host/lib"
cp core/interfaces/*.h "$host/include"
cp -P "$build"/core/libZORVzv.so* "$host/lib"
host_build=$scratch/host-core-build
cmake -S . -B "$host_build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" \
  -DZVMF_USE_HOST_CORE=ON \
  -DZVMF_HOST_CORE_INCLUDE_DIR="$host/include" -DZVMF_HOST_CORE_LIBRARY="$host/lib/libZORVzv.so" \
  -DZVMF_BUILD_TESTS=OFF -DZVMF_BUILD_EXAMPLES=OFF -DZVMF_BUILD_PYTHON=OFF \
  >"$scratch/host-core-configure.log"
cmake --build "$host_build" -j "$(nproc)" >"$scratch/host-core-build.log"
make_packages "$host_build" DEB
check_names "$host_build" libzorvzvmf1 libzorvzvmf-dev zorvzvmf-tools
check_files "$(deb_of "$host_build" libzorvzvmf1)" "${runtime_files[@]}"
check_files "$(deb_of "$host_build" libzorvzvmf-dev)" "${development_files[@]}"
check_depends "$(deb_of "$host_build" libzorvzvmf1)"
check_depends "$(deb_of "$host_build" libzorvzvmf-dev)" libzorvzvmf1
check_depends "$(deb_of "$host_build" zorvzvmf-tools)" libzorvzvmf1
for deb in "$host_build"/packages/*.deb; do
  echo "-- host core: $(basename "$deb"): $(dpkg-deb --field "$deb" Depends)"
done
echo "-- built against a host core library: three packages, none with or needing the stand-in"

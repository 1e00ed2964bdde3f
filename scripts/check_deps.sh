#!/usr/bin/env bash
# Checks that the packages a build needs are installed; installs the missing ones with apt when
# run as root, and otherwise names them and stops. The library, the tool and the examples need
# CMake and a compiler; --tests adds what the test suite needs (GoogleTest, pkg-config, nm).
#   scripts/check_deps.sh [--tests] [extra Debian packages...]
set -euo pipefail

# command or file that shows the package is there -> Debian package
declare -A need=(
  [cmake]=cmake
  [g++]=g++
)
if [[ ${1:-} == --tests ]]; then
  shift
  need+=(
    [nm]=binutils
    [pkg-config]=pkg-config
    [/usr/include/gtest/gtest.h]=libgtest-dev
    # The Python package and its tests, for Debian's /usr/bin/python3.
    [/usr/bin/python3-config]=python3-dev
    [/usr/lib/python3/dist-packages/numpy/__init__.py]=python3-numpy
    [/usr/lib/python3/dist-packages/pytest/__init__.py]=python3-pytest
  )
fi
missing=()
for probe in "${!need[@]}"; do
  if [[ $probe == /* ]]; then
    [[ -e $probe ]] || missing+=("${need[$probe]}")
  else
    command -v "$probe" >/dev/null 2>&1 || missing+=("${need[$probe]}")
  fi
done
for pkg in "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "ZORVzvmf needs these missing Debian packages: ${missing[*]}" >&2
if [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null 2>&1; then
  echo "Install them, for example: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing them with apt-get..." >&2
apt-get update -qq >&2
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >&2

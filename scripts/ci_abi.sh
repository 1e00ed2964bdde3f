#!/usr/bin/env bash
# Checks the ABI of libZORVzvmf.so against the description of the released interface in
# tests/abi/libZORVzvmf.so.1.abi (libabigail, Debian's abigail-tools): any removed or changed
# exported function, variable or type of the public headers fails; additions pass, until the next
# release writes them into the description. The library is built as the release build is, with
# debug information, from which libabigail reads the types, in BUILD_DIR/abi-check: a build of its
# own, so that a build in BUILD_DIR keeps its configuration. Only the exported interface
# counts: symbols outside the export list are hidden and not in the description, and types not
# defined in interfaces/ or core/interfaces/ are dropped.
#   scripts/ci_abi.sh BUILD_DIR           compare
#   scripts/ci_abi.sh --update BUILD_DIR  write the description anew, for a release
set -euo pipefail
cd "$(dirname "$0")/.."
update=false
if [[ ${1:-} == --update ]]; then
  update=true
  shift
fi
build=${1:?usage: scripts/ci_abi.sh [--update] BUILD_DIR}/abi-check
description=tests/abi/libZORVzvmf.so.1.abi
suppressions=tests/abi/indirect_functions.suppr
scripts/check_deps.sh abigail-tools binutils  # abidiff, c++filt

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DZVMF_BUILD_TESTS=OFF \
  -DZVMF_BUILD_EXAMPLES=OFF -DZVMF_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target ZORVzvmf >/dev/null
library=$(realpath "$build/libZORVzvmf.so")
public_headers=(--headers-dir interfaces --headers-dir core/interfaces)

if $update; then
  # Short locations and no paths of this machine, so that the description does not depend on
  # where it was made.
  abidw "${public_headers[@]}" --drop-private-types --drop-undefined-syms --no-corpus-path \
    --no-comp-dir-path --short-locs --type-id-style hash --out-file "$description" "$library"
  echo "-- wrote $description from $library"
  exit 0
fi

# abidiff reports a description that it cannot parse as no change at all.
if ! abilint "$description" >/dev/null; then
  echo "ci_abi.sh: $description is no valid ABI description" >&2
  exit 1
fi
status=0
report=$(abidiff --no-added-syms --suppressions "$suppressions" --drop-private-types \
  --headers-dir2 interfaces --headers-dir2 core/interfaces "$description" "$library") || status=$?
if ((status != 0)); then
  echo "$report"
  # libabigail writes a static member function as if its first parameter were the implicit this
  # pointer, and leaves that parameter out: solve(const double*, int&, double&) comes out as
  # solve(int&, double&). The symbols it names give every parameter.
  symbols=$(grep -o '{_Z[^}]*}' <<<"$report" | tr -d '{}' | sort -u || true)
  if [[ -n $symbols ]]; then
    echo "The functions of the report, demangled from their symbols:"
    while read -r symbol; do echo "  $(c++filt "$symbol")  {$symbol}"; done <<<"$symbols"
  fi
  echo "ci_abi.sh: the ABI of $library differs from $description (abidiff exit status $status)" >&2
  exit 1
fi
echo "-- $library keeps the ABI of $description"

#!/usr/bin/env bash
# Compares the quadratic solver's bits with those of another revision (by default the last
# release tag, or the commit given): tests/quadratic_versions/release_bits.cpp, built against each
# tree's versions, prints a table of hashes of every version's results in every flush and
# rounding mode; the two tables are compared row by row. x86-64 only (it sets MXCSR).
#   scripts/compare_release_bits.sh REVISION [EQUATIONS_PER_SET]
# BUILD_DIR (default: build-bits) holds both builds and the tables. Exits 1 where rows differ.
set -euo pipefail
cd "$(dirname "$0")/.."
revision=${1:?scripts/compare_release_bits.sh: name the revision to compare with}
count=${2:-1048576}
build=${BUILD_DIR:-build-bits}
mkdir -p "$build"
build=$(cd "$build" && pwd)
root=$(pwd)
other="$build/other-src"
if [[ ! -d $other ]]; then git worktree add --detach "$other" "$revision" >/dev/null; fi
git -C "$other" checkout -q --detach "$revision"

# table NAME SOURCE_TREE: builds that tree's versions and the table program against them (the
# tree's own test support first, then this one's for what an older tree lacks).
table() {
  local name=$1 tree=$2 dir="$build/$1"
  cmake -S "$tree" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DZVMF_BUILD_TESTS=ON \
    -DZVMF_BUILD_EXAMPLES=OFF -DZVMF_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target zvmf_quadratic_versions >/dev/null
  "${CXX:-g++}" -O2 -std=c++17 -ffp-contract=off -I"$tree/interfaces" -I"$tree/core/interfaces" \
    -I"$tree/src" -I"$tree/tests" -I"$root/tests" -I"$dir/generated" -I"$dir/interfaces" \
    "$root/tests/quadratic_versions/release_bits.cpp" "$dir/libzvmf_quadratic_versions.a" \
    -L"$dir/core" -lZORVzv -Wl,-rpath,"$dir/core" -o "$dir/release_bits"
  "$dir/release_bits" "$count" >"$build/$name.table"
}
table other "$other"
table current "$root"
if diff "$build/other.table" "$build/current.table" >"$build/difference"; then
  echo "The same bits as $revision in every row ($(wc -l <"$build/current.table") rows)."
else
  echo "Rows that differ from $revision (< $revision, > this tree):"
  cat "$build/difference"
  # The last field of a row hashes the equations without a subnormal coefficient on their own.
  if diff <(awk '{print $1, $2, $3, $4, $5, $NF}' "$build/other.table") \
    <(awk '{print $1, $2, $3, $4, $5, $NF}' "$build/current.table") >/dev/null; then
    echo "Every row agrees over the equations without a subnormal coefficient."
  fi
  exit 1
fi

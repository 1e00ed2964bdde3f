// Layouts of the batch solver's six arrays in one block of memory, in place or overlapping in any
// other way, and a check that solve_batch(count, c0, c1, c2, n, x1, x2) leaves that memory exactly
// as the loop
//   for (i = 0; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
// leaves it, byte for byte: the roots and counts, and what the writes did to the coefficients.
#ifndef ZVMF_TESTS_SUPPORT_BATCH_LAYOUTS_H
#define ZVMF_TESTS_SUPPORT_BATCH_LAYOUTS_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/double_bits.h"
#include "support/quadratic_outcomes.h"
#include "support/sentinels.h"

namespace zvmf_test {

// Where an array starts in the block of memory: `arrays` arrays of count doubles, then `doubles`
// doubles and `ints` ints further on. Only n may start an odd number of ints in.
struct ArrayStart {
  int arrays = 0;
  int doubles = 0;
  int ints = 0;
};

struct BatchLayout {
  const char* name;
  ArrayStart c0, c1, c2, n, x1, x2;
};

// Separate arrays first; then the layouts in place, which the blocks of the vector versions take;
// then shifted and crossed ones, which they must take one element at a time. Block sizes are 4
// and 8, so shifts of 1, 3, 4 and 8 move elements within, into and across blocks.
inline const BatchLayout kBatchLayouts[] = {
    {"Separate", {0}, {1}, {2}, {5}, {3}, {4}},
    {"RootsOverC0AndC1", {0}, {1}, {2}, {5}, {0}, {1}},
    {"RootsCrossedOverC1AndC0", {0}, {1}, {2}, {5}, {1}, {0}},
    {"BothRootsInOneArray", {0}, {1}, {2}, {5}, {3}, {3}},
    {"BothRootsOverC2", {0}, {1}, {2}, {5}, {2}, {2}},
    {"CountsOverC0", {0}, {1}, {2}, {0}, {3}, {4}},
    {"CountsOverC2RootsOverC0AndC1", {0}, {1}, {2}, {2}, {0}, {1}},
    {"OneCoefficientArrayCountsAndRootsOverIt", {0}, {0}, {0}, {0}, {1}, {1}},
    {"RootsOnePastC0", {0}, {1}, {2}, {5}, {0, 1}, {4}},
    {"RootsOneBeforeC0", {1}, {2}, {3}, {6}, {1, -1}, {5}},
    {"RootsThreePastC1", {0}, {1}, {2}, {5}, {3}, {1, 3}},
    {"RootsABlockPastC2", {0}, {1}, {2}, {5}, {2, 8}, {2, 4}},
    {"RootsCrossedAndShifted", {0}, {1}, {2}, {5}, {1, -1}, {0, 1}},
    {"OneRootArrayOnePastTheOther", {0}, {1}, {2}, {5}, {3, 1}, {3}},
    {"CountsHalfADoubleIntoC0", {0}, {1}, {2}, {0, 0, 1}, {3}, {4}},
    {"CountsOneDoubleIntoC1", {0}, {1}, {2}, {1, 1}, {3}, {4}},
    {"CountsOverX1", {0}, {1}, {2}, {3}, {3}, {4}},
    {"CountsOverC0AndX1OverC0", {0}, {1}, {2}, {0}, {0}, {4}},
};

// Counts with a partial block, whole blocks, and tails of the vector versions' blocks of 4 and 8.
inline constexpr std::size_t kLayoutEquationCounts[] = {1, 5, 8, 13, 64, 1003};

// Equations that take every path of the solver, the kinds mixed within each block: the first
// edge-value triples (a zero, subnormal, infinite or NaN c2, which the vector versions leave to the
// scalar solver), then a spread of all SolverPathEquations.
inline Equations MixedPathEquations(std::size_t count) {
  static const Equations all = SolverPathEquations(200);
  Equations mixed;
  const std::size_t step = all.size() / (count / 2 + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = i % 2 == 0 ? i / 2 : (i / 2) * step;
    mixed.Add(all.c0[k], all.c1[k], all.c2[k]);
  }
  return mixed;
}

// The block of memory of one layout for `count` equations, filled with kUntouchedBits, and the six
// arrays in it, the coefficients written in the order c0, c1, c2 (a later one overwriting an
// earlier one where they share memory).
class BatchMemory {
 public:
  BatchMemory(const BatchLayout& layout, const Equations& equations)
      : memory_(kMarginDoubles + 8 * (equations.size() + kMarginDoubles),
                from_bits(kUntouchedBits)) {
    const std::size_t count = equations.size();
    c0 = Doubles(layout.c0, count);
    c1 = Doubles(layout.c1, count);
    c2 = Doubles(layout.c2, count);
    x1 = Doubles(layout.x1, count);
    x2 = Doubles(layout.x2, count);
    n = Ints(layout.n, count);
    for (std::size_t i = 0; i < count; ++i) c0[i] = equations.c0[i];
    for (std::size_t i = 0; i < count; ++i) c1[i] = equations.c1[i];
    for (std::size_t i = 0; i < count; ++i) c2[i] = equations.c2[i];
  }

  // The whole block, byte for byte.
  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> bytes(memory_.size() * sizeof(double));
    std::memcpy(bytes.data(), memory_.data(), bytes.size());
    return bytes;
  }

  double* c0;
  double* c1;
  double* c2;
  int* n;
  double* x1;
  double* x2;

 private:
  static constexpr std::ptrdiff_t kMarginDoubles = 16;

  std::ptrdiff_t IntsIn(ArrayStart start, std::size_t count) const {
    return 2 * (kMarginDoubles + start.arrays * static_cast<std::ptrdiff_t>(count) +
                start.doubles) +
           start.ints;
  }
  double* Doubles(ArrayStart start, std::size_t count) {
    return memory_.data() + IntsIn(start, count) / 2;
  }
  int* Ints(ArrayStart start, std::size_t count) {
    return reinterpret_cast<int*>(memory_.data()) + IntsIn(start, count);
  }

  std::vector<double> memory_;
};

// Expects solve_batch to leave the memory of `layout` as the loop of `solve` leaves it; reports
// the first byte that differs.
inline void ExpectBatchGivesTheLoopOfSolve(SolveBatchFunction solve_batch, SolveFunction solve,
                                           const BatchLayout& layout, const Equations& equations) {
  const std::size_t count = equations.size();
  BatchMemory batch(layout, equations);
  BatchMemory loop(layout, equations);
  solve_batch(count, batch.c0, batch.c1, batch.c2, batch.n, batch.x1, batch.x2);
  for (std::size_t i = 0; i < count; ++i) {
    solve(loop.c0[i], loop.c1[i], loop.c2[i], loop.n[i], loop.x1[i], loop.x2[i]);
  }
  const std::vector<unsigned char> expected = loop.Bytes(), actual = batch.Bytes();
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    ADD_FAILURE() << layout.name << ", " << count << " equations: byte " << i
                  << " of the memory differs from the loop of solve (double " << i / 8 << ")";
    return;
  }
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_BATCH_LAYOUTS_H

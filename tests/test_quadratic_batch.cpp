// ZvMfQuadraticEquation::solve_batch against solve, bit for bit: counts, root bits, unwritten
// roots and hook calls, over equations that take every path of the solver, at every offset from a
// cache line and for every short count, so that each version's blocks and tails are exercised, and
// with its arrays overlapping in place or otherwise.
// Whichever version the CPU selects runs here; CI runs the program natively and on emulated CPUs.
#include <gtest/gtest.h>

#include <cstddef>

#include "support/batch_layouts.h"
#include "support/quadratic_outcomes.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Equations;
using zvmf_test::ExpectSameOutcomes;
using zvmf_test::SolveBatch;
using zvmf_test::SolveEach;

const Equations& PathEquations() {
  static const Equations equations = zvmf_test::SolverPathEquations(2000);
  return equations;
}

// The first `count` equations from `first` on.
Equations Slice(const Equations& all, std::size_t first, std::size_t count) {
  Equations slice;
  for (std::size_t i = first; i < first + count; ++i) slice.Add(all.c0[i], all.c1[i], all.c2[i]);
  return slice;
}

class QuadraticBatchTest : public testing::TestWithParam<bool> {};

TEST_P(QuadraticBatchTest, GivesWhatSolveGivesAtEveryOffset) {
  const bool record_hook = GetParam();
  const Equations& equations = PathEquations();
  const auto expected = SolveEach(&ZvMfQuadraticEquation::solve, equations, record_hook);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(testing::Message() << "offset " << offset);
    ExpectSameOutcomes(
        equations, expected,
        SolveBatch(&ZvMfQuadraticEquation::solve_batch, equations, offset, record_hook));
  }
}

// Counts 0 to 19 cover a partial block and a tail of every length for 4 and 8 lanes; each slice
// starts at an edge-value triple, where paths change from one equation to the next.
TEST_P(QuadraticBatchTest, GivesWhatSolveGivesForShortCounts) {
  const bool record_hook = GetParam();
  for (const std::size_t first : {std::size_t{0}, std::size_t{1000}, std::size_t{25000}}) {
    for (std::size_t count = 0; count < 20; ++count) {
      SCOPED_TRACE(testing::Message() << "equations " << first << " + " << count);
      const Equations slice = Slice(PathEquations(), first, count);
      ExpectSameOutcomes(
          slice, SolveEach(&ZvMfQuadraticEquation::solve, slice, record_hook),
          SolveBatch(&ZvMfQuadraticEquation::solve_batch, slice, count % 8, record_hook));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hook, QuadraticBatchTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& hook_info) {
                           return hook_info.param ? "Recording" : "None";
                         });

// Arrays in place, shifted and crossed (support/batch_layouts.h): the memory ends as the loop of
// solve leaves it, whichever version the CPU selects.
TEST(QuadraticBatch, GivesTheLoopOfSolveWhateverTheArraysOverlap) {
  for (const std::size_t count : zvmf_test::kLayoutEquationCounts) {
    const Equations equations = zvmf_test::MixedPathEquations(count);
    for (const zvmf_test::BatchLayout& layout : zvmf_test::kBatchLayouts) {
      zvmf_test::ExpectBatchGivesTheLoopOfSolve(&ZvMfQuadraticEquation::solve_batch,
                                                &ZvMfQuadraticEquation::solve, layout, equations);
    }
  }
}

TEST(QuadraticBatch, NoEquationsTouchesNoPointer) {
  ZvMfQuadraticEquation::solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

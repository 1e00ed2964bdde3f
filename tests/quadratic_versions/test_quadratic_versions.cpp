// Each version of the quadratic solver, scalar and batch, against the baseline scalar solver, bit
// for bit: counts, root bits, unwritten roots and hook calls, with and without a hook; and at the
// edges of its contract: roots beside the ends of the double range against the quad reference
// (support/range_end_roots.h), never infinite where the exact root rounds to a finite double, and
// the batch solver with its arrays in place, shifted and crossed (support/batch_layouts.h), whose
// memory ends as the loop of the baseline solve leaves it. The versions
// are the targets of the library's table on this processor, called directly, and the entry points
// that the loader bound. A version runs only on a CPU that has its instructions; the others are
// skipped and say so. CI runs the program natively and on emulated CPUs, so that every version
// runs somewhere.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/batch_layouts.h"
#include "support/case_names.h"
#include "support/quadratic_outcomes.h"
#include "support/quadratic_versions.h"
#include "support/range_end_roots.h"

namespace {

using zvmf_test::Equations;
using zvmf_test::ExpectSameOutcomes;
using zvmf_test::QuadraticVersion;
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

class QuadraticVersionTest : public testing::TestWithParam<QuadraticVersion> {
 protected:
  void SetUp() override {
    if (!GetParam().runs_here) {
      GTEST_SKIP() << "this CPU lacks some of " << GetParam().features;
    }
  }
  const zvmf_test::SolveFunction baseline_ = zvmf_test::BaselineVersion().solve;
};

TEST_P(QuadraticVersionTest, ScalarSolverGivesTheBaselineResults) {
  for (const bool record_hook : {false, true}) {
    SCOPED_TRACE(record_hook ? "recording hook" : "no hook");
    const Equations& equations = PathEquations();
    ExpectSameOutcomes(equations, SolveEach(baseline_, equations, record_hook),
                       SolveEach(GetParam().solve, equations, record_hook));
  }
}

// Arrays that start at every offset from a cache line, so that blocks straddle cache lines and
// vector alignments.
TEST_P(QuadraticVersionTest, BatchSolverGivesTheBaselineResultsAtEveryOffset) {
  for (const bool record_hook : {false, true}) {
    const Equations& equations = PathEquations();
    const auto expected = SolveEach(baseline_, equations, record_hook);
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(testing::Message()
                   << (record_hook ? "recording hook" : "no hook") << ", offset " << offset);
      ExpectSameOutcomes(equations, expected,
                         SolveBatch(GetParam().solve_batch, equations, offset, record_hook));
    }
  }
}

// Counts 0 to 19 cover a partial block and a tail of every length for up to 8 lanes; each slice
// starts at an edge-value triple, where paths change from one equation to the next.
TEST_P(QuadraticVersionTest, BatchSolverGivesTheBaselineResultsForShortCounts) {
  for (const bool record_hook : {false, true}) {
    for (const std::size_t first : {std::size_t{0}, std::size_t{1000}, std::size_t{25000}}) {
      for (std::size_t count = 0; count < 20; ++count) {
        SCOPED_TRACE(testing::Message() << (record_hook ? "recording hook" : "no hook")
                                        << ", equations " << first << " + " << count);
        const Equations slice = Slice(PathEquations(), first, count);
        ExpectSameOutcomes(slice, SolveEach(baseline_, slice, record_hook),
                           SolveBatch(GetParam().solve_batch, slice, count % 8, record_hook));
      }
    }
  }
}

TEST_P(QuadraticVersionTest, NoEquationsTouchesNoPointer) {
  GetParam().solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST_P(QuadraticVersionTest, RootsBesideTheEndsOfTheRangeKeepTheContract) {
  constexpr int kEquationsPerFamily = 20000;
  constexpr std::size_t kReported = 5;
  for (const zvmf_test::RangeEndFamily& family : zvmf_test::kRangeEndFamilies) {
    SCOPED_TRACE(family.name);
    const std::vector<std::string> violations =
        zvmf_test::RangeEndViolations(zvmf_test::DrawEquations(family, kEquationsPerFamily),
                                      GetParam().solve, GetParam().solve_batch);
    EXPECT_EQ(violations.size(), 0u);
    for (std::size_t i = 0; i < violations.size() && i < kReported; ++i) {
      ADD_FAILURE() << violations[i];
    }
  }
}

TEST_P(QuadraticVersionTest, BatchGivesTheLoopOfSolveInEveryLayout) {
  for (const std::size_t count : zvmf_test::kLayoutEquationCounts) {
    const Equations equations = zvmf_test::MixedPathEquations(count);
    for (const zvmf_test::BatchLayout& layout : zvmf_test::kBatchLayouts) {
      zvmf_test::ExpectBatchGivesTheLoopOfSolve(GetParam().solve_batch, baseline_, layout,
                                                equations);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, QuadraticVersionTest,
                         testing::ValuesIn(zvmf_test::QuadraticVersions()), NameMember());

}  // namespace

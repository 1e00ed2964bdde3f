// Each version of the quadratic solver, scalar and batch, at the edges of its contract:
//   - roots beside the ends of the double range, against the quad reference
//     (support/range_end_roots.h): never infinite where the exact root rounds to a finite double;
//   - the batch solver with its arrays in place, shifted and crossed (support/batch_layouts.h):
//     whatever the overlap, the memory ends as the loop of the baseline solve leaves it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "quadratic_versions/solver_versions.h"
#include "support/batch_layouts.h"
#include "support/case_names.h"
#include "support/range_end_roots.h"

namespace {

constexpr int kRangeEndEquations = 20000;
constexpr std::size_t kMaxReported = 5;

class QuadraticVersionEdgeTest : public zvmf_test::SolverVersionTest {};

TEST_P(QuadraticVersionEdgeTest, RootsBesideTheEndsOfTheRangeKeepTheContract) {
  for (const zvmf_test::RangeEndFamily& family : zvmf_test::kRangeEndFamilies) {
    SCOPED_TRACE(family.name);
    const std::vector<std::string> violations =
        zvmf_test::RangeEndViolations(zvmf_test::DrawEquations(family, kRangeEndEquations),
                                      GetParam().solve, GetParam().solve_batch);
    EXPECT_EQ(violations.size(), 0u);
    for (std::size_t i = 0; i < violations.size() && i < kMaxReported; ++i) {
      ADD_FAILURE() << violations[i];
    }
  }
}

TEST_P(QuadraticVersionEdgeTest, BatchGivesTheLoopOfSolveInEveryLayout) {
  for (const std::size_t count : zvmf_test::kLayoutEquationCounts) {
    const zvmf_test::Equations equations = zvmf_test::MixedPathEquations(count);
    for (const zvmf_test::BatchLayout& layout : zvmf_test::kBatchLayouts) {
      zvmf_test::ExpectBatchGivesTheLoopOfSolve(GetParam().solve_batch,
                                                &zvmf_quadratic_baseline::solve, layout, equations);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, QuadraticVersionEdgeTest,
                         testing::ValuesIn(zvmf_test::kSolverVersions), NameMember());

}  // namespace

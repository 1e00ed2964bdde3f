// Each version of the quadratic solver, scalar and batch, against the baseline scalar solver, bit
// for bit: counts, root bits, unwritten roots and hook calls, with and without a hook. A version
// runs only on a CPU that has its instructions (quadratic_versions/solver_versions.h).
#include <gtest/gtest.h>

#include <cstddef>

#include "quadratic_versions/solver_versions.h"
#include "support/case_names.h"
#include "support/quadratic_outcomes.h"

namespace {

using zvmf_test::Equations;
using zvmf_test::ExpectSameOutcomes;
using zvmf_test::SolveBatch;
using zvmf_test::SolveEach;

const Equations& PathEquations() {
  static const Equations equations = zvmf_test::SolverPathEquations(2000);
  return equations;
}

class QuadraticVersionTest : public zvmf_test::SolverVersionTest {};

TEST_P(QuadraticVersionTest, ScalarSolverGivesTheBaselineResults) {
  for (const bool record_hook : {false, true}) {
    SCOPED_TRACE(record_hook ? "recording hook" : "no hook");
    const Equations& equations = PathEquations();
    ExpectSameOutcomes(equations,
                       SolveEach(&zvmf_quadratic_baseline::solve, equations, record_hook),
                       SolveEach(GetParam().solve, equations, record_hook));
  }
}

TEST_P(QuadraticVersionTest, BatchSolverGivesTheBaselineResults) {
  for (const bool record_hook : {false, true}) {
    const Equations& equations = PathEquations();
    const auto expected = SolveEach(&zvmf_quadratic_baseline::solve, equations, record_hook);
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(testing::Message()
                   << (record_hook ? "recording hook" : "no hook") << ", offset " << offset);
      ExpectSameOutcomes(equations, expected,
                         SolveBatch(GetParam().solve_batch, equations, offset, record_hook));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, QuadraticVersionTest,
                         testing::ValuesIn(zvmf_test::kSolverVersions), NameMember());

}  // namespace

// Each version of the quadratic solver, scalar and batch, against the baseline scalar solver, bit
// for bit: counts, root bits, unwritten roots and hook calls, with and without a hook. A version
// runs only on a CPU that has its instructions; the others are skipped and say so. CI runs the
// program natively and on emulated CPUs without AVX and with AVX2, so that every version runs
// somewhere.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/case_names.h"
#include "support/quadratic_outcomes.h"
#include "zvmf_quadratic_targets.h"

namespace {

using zvmf_test::Equations;
using zvmf_test::ExpectSameOutcomes;
using zvmf_test::SolveBatch;
using zvmf_test::SolveEach;

struct Version {
  const char* name;
  zvmf_test::SolveFunction solve;
  zvmf_test::SolveBatchFunction solve_batch;
  // CPU features (as __builtin_cpu_supports names them) that its instructions need.
  std::vector<const char*> features;
};

const Version kVersions[] = {
    {"baseline", &zvmf_quadratic_baseline::solve, &zvmf_quadratic_baseline::solve_batch, {}},
    {"fma", &zvmf_quadratic_fma::solve, &zvmf_quadratic_fma::solve_batch, {"avx", "fma"}},
    {"avx2",
     &zvmf_quadratic_avx2::solve,
     &zvmf_quadratic_avx2::solve_batch,
     {"avx", "fma", "avx2"}},
    {"avx512",
     &zvmf_quadratic_avx512::solve,
     &zvmf_quadratic_avx512::solve_batch,
     {"avx", "fma", "avx2", "avx512f", "avx512dq", "avx512vl"}},
};

bool CpuHas(const char* feature) {
  const std::string name = feature;
  if (name == "avx") return __builtin_cpu_supports("avx");
  if (name == "fma") return __builtin_cpu_supports("fma");
  if (name == "avx2") return __builtin_cpu_supports("avx2");
  if (name == "avx512f") return __builtin_cpu_supports("avx512f");
  if (name == "avx512dq") return __builtin_cpu_supports("avx512dq");
  return name == "avx512vl" && __builtin_cpu_supports("avx512vl");
}

const Equations& PathEquations() {
  static const Equations equations = zvmf_test::SolverPathEquations(2000);
  return equations;
}

class QuadraticVersionTest : public testing::TestWithParam<Version> {
 protected:
  void SetUp() override {
    for (const char* feature : GetParam().features) {
      if (!CpuHas(feature)) GTEST_SKIP() << "this CPU has no " << feature;
    }
  }
};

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

INSTANTIATE_TEST_SUITE_P(Versions, QuadraticVersionTest, testing::ValuesIn(kVersions),
                         NameMember());

}  // namespace

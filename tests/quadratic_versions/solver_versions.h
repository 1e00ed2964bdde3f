// The versions of the quadratic solver that the library chooses between at load, called directly,
// for the tests that run each of them: its entry points, and a fixture that skips a version whose
// instructions this CPU lacks (and says so). CI runs these tests natively and on emulated CPUs
// without AVX and with AVX2, so that every version runs somewhere.
#ifndef ZVMF_TESTS_QUADRATIC_VERSIONS_SOLVER_VERSIONS_H
#define ZVMF_TESTS_QUADRATIC_VERSIONS_SOLVER_VERSIONS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/quadratic_outcomes.h"
#include "zvmf_quadratic_targets.h"

namespace zvmf_test {

struct SolverVersion {
  const char* name;
  SolveFunction solve;
  SolveBatchFunction solve_batch;
  // CPU features (as __builtin_cpu_supports names them) that its instructions need.
  std::vector<const char*> features;
};

// GoogleTest prints a parameter it cannot print as its bytes; a version is known by its name.
inline void PrintTo(const SolverVersion& version, std::ostream* out) { *out << version.name; }

inline const SolverVersion kSolverVersions[] = {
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

inline bool CpuHas(const char* feature) {
  const std::string name = feature;
  if (name == "avx") return __builtin_cpu_supports("avx");
  if (name == "fma") return __builtin_cpu_supports("fma");
  if (name == "avx2") return __builtin_cpu_supports("avx2");
  if (name == "avx512f") return __builtin_cpu_supports("avx512f");
  if (name == "avx512dq") return __builtin_cpu_supports("avx512dq");
  return name == "avx512vl" && __builtin_cpu_supports("avx512vl");
}

// A test of one version; it is skipped on a CPU that cannot run the version.
class SolverVersionTest : public testing::TestWithParam<SolverVersion> {
 protected:
  void SetUp() override {
    for (const char* feature : GetParam().features) {
      if (!CpuHas(feature)) GTEST_SKIP() << "this CPU has no " << feature;
    }
  }
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_QUADRATIC_VERSIONS_SOLVER_VERSIONS_H

// The version of the quadratic solver that the library binds on this CPU. The expected versions
// are given by the environment (ZVMF_EXPECTED_SOLVE, ZVMF_EXPECTED_SOLVE_BATCH) where CI runs the
// program on an emulated CPU; natively they follow from the flags that the kernel reports for the
// CPU in /proc/cpuinfo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/dispatched_versions.h"
#include "zvmf_quadratic_equation.h"

namespace {

std::set<std::string> KernelCpuFlags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::set<std::string> flags;
    for (std::string flag; words >> flag;) flags.insert(flag);
    return flags;
  }
  return {};
}

struct Expected {
  std::string solve;
  std::string solve_batch;
};

Expected ExpectedVersions() {
  const char* solve = std::getenv("ZVMF_EXPECTED_SOLVE");
  const char* solve_batch = std::getenv("ZVMF_EXPECTED_SOLVE_BATCH");
  if (solve != nullptr && solve_batch != nullptr) return {solve, solve_batch};
  const std::set<std::string> flags = KernelCpuFlags();
  const auto has = [&](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (flags.count(name) == 0) return false;
    }
    return true;
  };
  const bool fma = has({"avx", "fma"});
  const bool avx2 = fma && has({"avx2"});
  const bool avx512 = avx2 && has({"avx512f", "avx512dq", "avx512vl"});
  return {fma ? "fma" : "baseline", avx512 ? "avx512" : avx2 ? "avx2" : fma ? "fma" : "baseline"};
}

TEST(ZvMfDispatch, EachCpuGetsTheVersionMeantForIt) {
  // Calls first, so that the loader has bound both functions however it binds.
  int n = 0;
  double x1 = 0.0, x2 = 0.0;
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x2);
  ZvMfQuadraticEquation::solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const Expected expected = ExpectedVersions();
  const zvmf_test::DispatchedVersions bound = zvmf_test::dispatched_versions();
  EXPECT_EQ(bound.solve, expected.solve);
  EXPECT_EQ(bound.solve_batch, expected.solve_batch);
}

}  // namespace

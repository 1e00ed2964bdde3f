// The version of the quadratic solver that the library binds on this CPU: the first target of the
// library's table whose CPU features the CPU has. The features come from the flags that the kernel
// reports in /proc/cpuinfo or, where CI runs the program on an emulated CPU, from
// ZVMF_CPU_FEATURES, the features of the emulated model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "quadratic/target_list.h"
#include "support/dispatched_versions.h"
#include "zvmf_quadratic_equation.h"

namespace {

std::set<std::string> Words(const std::string& text) {
  std::istringstream words(text);
  std::set<std::string> set;
  for (std::string word; words >> word;) set.insert(word);
  return set;
}

std::set<std::string> CpuFeatures() {
  if (const char* features = std::getenv("ZVMF_CPU_FEATURES")) return Words(features);
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) return Words(line.substr(line.find(':') + 1));
  }
  return {};
}

// The first target of the table whose features are all among `cpu`.
std::string ExpectedVersion(const std::set<std::string>& cpu) {
  struct Target {
    const char* name;
    const char* features;
  };
#define ZVMF_TARGET_ROW(name, lanes, features, supported) {#name, features},
  const Target targets[] = {ZVMF_QUADRATIC_TARGETS(ZVMF_TARGET_ROW)};
#undef ZVMF_TARGET_ROW
  for (const Target& target : targets) {
    bool has_all = true;
    for (const std::string& feature : Words(target.features)) has_all &= cpu.count(feature) > 0;
    if (has_all) return target.name;
  }
  return "none";
}

TEST(ZvMfDispatch, EachCpuGetsTheVersionMeantForIt) {
  if (!ZVMF_QUADRATIC_DISPATCH) GTEST_SKIP() << "one target on this processor, bound directly";
  // Calls first, so that the loader has bound both functions however it binds.
  int n = 0;
  double x1 = 0.0, x2 = 0.0;
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x2);
  ZvMfQuadraticEquation::solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::string expected = ExpectedVersion(CpuFeatures());
  const zvmf_test::DispatchedVersions bound = zvmf_test::dispatched_versions();
  EXPECT_EQ(bound.solve, expected);
  EXPECT_EQ(bound.solve_batch, expected);
}

}  // namespace

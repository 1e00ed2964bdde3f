// The versions of the quadratic solver that a test or benchmark calls directly: one for each
// target of the table in src/quadratic/targets.cmake on this processor, best first, and the entry
// points that the library binds at load. For programs that link zvmf_quadratic_versions.
#ifndef ZVMF_TESTS_SUPPORT_QUADRATIC_VERSIONS_H
#define ZVMF_TESTS_SUPPORT_QUADRATIC_VERSIONS_H

#include <cstddef>
#include <ostream>
#include <vector>

#include "quadratic/solver_types.h"
#include "quadratic/targets.h"
#include "zvmf_quadratic_equation.h"

namespace zvmf_test {

struct QuadraticVersion {
  const char* name;
  int lanes;             // equations the batch solver takes at once
  const char* features;  // the CPU features it needs, as __builtin_cpu_supports names them
  bool runs_here;        // this CPU has them
  zvmf_quadratic::SolveFunction solve;
  zvmf_quadratic::SolveBatchFunction solve_batch;
};

// GoogleTest would print a parameter it cannot print as its bytes, padding included; a version is
// known by its name.
inline void PrintTo(const QuadraticVersion& version, std::ostream* out) { *out << version.name; }

// The table's versions, then "bound": ZvMfQuadraticEquation's own members, as the loader bound
// them for this CPU.
inline std::vector<QuadraticVersion> QuadraticVersions() {
#if ZVMF_QUADRATIC_DISPATCH  // the rows' conditions read the CPU model, as the resolvers do
  __builtin_cpu_init();
#endif
#define ZVMF_VERSION_ROW(name, lanes, features, supported) \
  {#name,                                                  \
   lanes,                                                  \
   features,                                               \
   supported,                                              \
   &zvmf_quadratic_##name::solve,                          \
   &zvmf_quadratic_##name::solve_batch},
  std::vector<QuadraticVersion> versions = {ZVMF_QUADRATIC_TARGETS(ZVMF_VERSION_ROW)};
#undef ZVMF_VERSION_ROW
  versions.push_back(
      {"bound", 0, "", true, &ZvMfQuadraticEquation::solve, &ZvMfQuadraticEquation::solve_batch});
  return versions;
}

// The table's last version, which runs on every CPU of the processor: the reference of the others.
inline QuadraticVersion BaselineVersion() {
  const std::vector<QuadraticVersion> versions = QuadraticVersions();
  return versions[versions.size() - 2];
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_QUADRATIC_VERSIONS_H

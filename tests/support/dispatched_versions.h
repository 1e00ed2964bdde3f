// Which version of the quadratic solver the dynamic loader bound ZvMfQuadraticEquation::solve and
// solve_batch to on this CPU, read from the library's own symbol table: the resolved address is
// that of a function in one of the solver's target namespaces (src/quadratic/targets.h).
#ifndef ZVMF_TESTS_SUPPORT_DISPATCHED_VERSIONS_H
#define ZVMF_TESTS_SUPPORT_DISPATCHED_VERSIONS_H

#include <string>

namespace zvmf_test {

struct DispatchedVersions {
  std::string solve;        // a target's name in src/quadratic/targets.cmake, e.g. "avx2"
  std::string solve_batch;  // the same
};

// The versions bound in this process. Needs the library's symbol table (an unstripped build);
// a version that cannot be told is reported as "unknown (...)" with the reason.
DispatchedVersions dispatched_versions();

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_DISPATCHED_VERSIONS_H

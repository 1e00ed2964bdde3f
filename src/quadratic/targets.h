// The versions of the quadratic solver, one for each target of the table in
// src/quadratic/targets.cmake: each namespace zvmf_quadratic_NAME holds ZvMfQuadraticEquation's
// solve and solve_batch as compiled for that target, with the same contracts and the same bits.
// Private to the library and its tests.
#ifndef ZVMF_QUADRATIC_TARGETS_H
#define ZVMF_QUADRATIC_TARGETS_H

#include "quadratic/solver_types.h"
#include "quadratic/target_list.h"

#define ZVMF_DECLARE_QUADRATIC_TARGET(name, lanes, features, supported) \
  namespace zvmf_quadratic_##name {                                     \
    zvmf_quadratic::Solve solve;                                        \
    zvmf_quadratic::SolveBatch solve_batch;                             \
  }
ZVMF_QUADRATIC_TARGETS(ZVMF_DECLARE_QUADRATIC_TARGET)
#undef ZVMF_DECLARE_QUADRATIC_TARGET

namespace zvmf_quadratic {

// The solver with its checks, for every target while a hook is installed (compiled once, in
// src/zvmf_quadratic_equation.cpp, where the checks stand).
Solve solve_with_checks;

}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_TARGETS_H

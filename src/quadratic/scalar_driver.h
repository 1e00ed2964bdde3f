// The scalar solver's driver: one equation in plain doubles (operations_scalar.h), tame equations
// inline and the rest out of line. Include it after the operations and the algorithm.
#ifndef ZVMF_QUADRATIC_SCALAR_DRIVER_H
#define ZVMF_QUADRATIC_SCALAR_DRIVER_H

#include "quadratic/algorithm.h"
#include "zvmf_linear_equation.h"

namespace zvmf_quadratic {
namespace {

static_assert(ProvidesOperations<double>::value,
              "operations_scalar.h provides the operations of one equation");

// Stores one equation's roots as the solver's contract says: n always, the roots only where real,
// then the order check of distinct roots, read back from the out-parameters.
template <class Path>
__attribute__((always_inline)) inline void store_roots(const Roots<double>& roots, int& n,
                                                       double& x1, double& x2) {
  if (!all(roots.real)) {
    n = 0;
    return;
  }
  n = 2;
  x1 = roots.x1;
  x2 = roots.x2;
  if (all(roots.distinct)) Path::check_root_order(x1, x2);
}

// The calling thread's modes, read only for an equation that needs them.
inline ModeMasks<double> modes_where_needed(MaskOf<double> needed) {
  return any(needed) ? mode_masks<double>(thread_modes()) : ModeMasks<double>{};
}

// One equation beyond the tame range: the linear case, non-finite coefficients and the rescaling.
// Out of line, so that the tame case needs no stack frame.
template <class Path>
__attribute__((noinline, flatten)) void solve_beyond_tame(double c0, double c1, double c2, int& n,
                                                          double& x1, double& x2) {
  if (all(answered_elsewhere(c0, c1, c2))) {
    if (c2 == 0.0) {  // +0 and -0; a NaN c2 goes on
      ZvMfLinearEquation::solve(c0, c1, n, x1);
      return;
    }
    // Non-finite coefficients flow through the arithmetic unscaled.
    store_roots<Path>(reduced_roots<Path>(c0, c1, c2), n, x1, x2);
    return;
  }
  const MaskOf<double> beyond = {true};
  store_roots<Path>(
      roots_beyond_tame<Path>(c0, c1, c2, beyond, special_lanes(c0, c1, c2), modes_where_needed), n,
      x1, x2);
}

// The scalar solver: c0 + c1 x + c2 x^2 = 0 with the checks of Path.
template <class Path>
__attribute__((always_inline)) inline void solve_one(double c0, double c1, double c2, int& n,
                                                     double& x1, double& x2) {
  Path::check_coefficients(c0, c1, c2);
  if (__builtin_expect(!any(beyond_tame(c0, c1, c2)), 1)) {
    store_roots<Path>(reduced_roots<Path>(c0, c1, c2), n, x1, x2);
  } else {
    solve_beyond_tame<Path>(c0, c1, c2, n, x1, x2);
  }
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_SCALAR_DRIVER_H

// The scalar quadratic solver for one instruction-set target of the table in
// src/quadratic/targets.cmake: the glue between ZvMfQuadraticEquation's solve and the scalar
// driver. The build compiles this file, and target_batch.cpp for solve_batch, once for each target
// of the processor, with ZVMF_QUADRATIC_TARGET, the namespace of this compilation
// (zvmf_quadratic_NAME), and with the row's flags.
// Every compilation computes the same bits. While a hook is installed, every target leaves the
// equations to the checked solver of src/zvmf_quadratic_equation.cpp, so the hook receives the same
// calls whichever version runs.
#include "quadratic/operations_scalar.h"
// The operations come first: the algorithm's templates find them by name.
#include "quadratic/scalar_driver.h"
#include "quadratic/targets.h"
#include "quadratic/unchecked_path.h"

namespace ZVMF_QUADRATIC_TARGET {

// flatten inlines the reduced solver into the tame case, which calls nothing.
__attribute__((flatten)) void solve(double c0, double c1, double c2, int& n, double& x1,
                                    double& x2) {
  if (__builtin_expect(ctb_assertion_handler != nullptr, 0)) {
    zvmf_quadratic::solve_with_checks(c0, c1, c2, n, x1, x2);
    return;
  }
  zvmf_quadratic::solve_one<Unchecked>(c0, c1, c2, n, x1, x2);
}

}  // namespace ZVMF_QUADRATIC_TARGET

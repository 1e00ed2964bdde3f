// The batch quadratic solver for one instruction-set target of the table in
// src/quadratic/targets.cmake: the glue between ZvMfQuadraticEquation's solve_batch and the batch
// driver. Compiled beside target.cpp for each target, with its definitions and flags, and with
//   ZVMF_QUADRATIC_OPERATIONS  the operations file of the batch solver;
//   ZVMF_QUADRATIC_LANES       how many equations the batch solver takes at once.
#include <cstddef>

#include "quadratic/operations_scalar.h"
#define ZVMF_VECTOR_LANES ZVMF_QUADRATIC_LANES
#include ZVMF_QUADRATIC_OPERATIONS
#undef ZVMF_VECTOR_LANES
// The operations come first: the algorithm's templates find them by name.
#include "quadratic/batch_driver.h"
#include "quadratic/targets.h"
#include "quadratic/unchecked_path.h"

namespace ZVMF_QUADRATIC_TARGET {

void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                 double* x1, double* x2) {
  std::size_t i = 0;
  // With a hook installed, every equation takes the target's solve, whose checked solver runs the
  // checks; so does every equation of arrays that overlap other than in place.
  if (ctb_assertion_handler == nullptr &&
      !zvmf_quadratic::overlaps_other_than_in_place(count, c0, c1, c2, n, x1, x2)) {
    i = zvmf_quadratic::solve_blocks<Unchecked>(count, c0, c1, c2, n, x1, x2);
  }
  for (; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

}  // namespace ZVMF_QUADRATIC_TARGET

// The quadratic solver for one instruction-set target of the table in src/quadratic/targets.cmake:
// the glue between ZvMfQuadraticEquation's solve and solve_batch and the drivers. The build
// compiles this file once for each target of the processor, with
//   ZVMF_QUADRATIC_TARGET      the namespace of this compilation (zvmf_quadratic_NAME);
//   ZVMF_QUADRATIC_OPERATIONS  the operations file of its batch solver;
//   ZVMF_QUADRATIC_LANES       how many equations the batch solver takes at once;
// and with the row's flags, which say whether the processor has fused multiply-add (the compiler's
// __FMA__ or __ARM_FEATURE_FMA): then the discriminant's rounding errors come from fused
// multiply-subtracts, else from Veltkamp's splitting.
// Every compilation computes the same bits. While a hook is installed, every target leaves the
// equations to the checked solver of src/zvmf_quadratic_equation.cpp, so the hook receives the same
// calls whichever version runs.
#include <cstddef>

#include "quadratic/operations_scalar.h"
#define ZVMF_VECTOR_LANES ZVMF_QUADRATIC_LANES
#include ZVMF_QUADRATIC_OPERATIONS
#undef ZVMF_VECTOR_LANES
// The operations come first: the algorithm's templates find them by name.
#include "quadratic/batch_driver.h"
#include "quadratic/scalar_driver.h"
#include "quadratic/targets.h"

namespace ZVMF_QUADRATIC_TARGET {
namespace {

// The paths taken while no hook is installed: no check is evaluated.
struct Unchecked {
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
  static constexpr bool kFusedMultiplyAdd = true;
#else
  static constexpr bool kFusedMultiplyAdd = false;
#endif
  static void check_coefficients(double, double, double) {}
  template <class V>
  static V discriminant(V a, V b, V c) {
    return zvmf_quadratic::corrected_discriminant<Unchecked>(a, b, c);
  }
  static void check_root_order(const double&, const double&) {}
};

}  // namespace

// flatten inlines the reduced solver into the tame case, which calls nothing.
__attribute__((flatten)) void solve(double c0, double c1, double c2, int& n, double& x1,
                                    double& x2) {
  if (__builtin_expect(ctb_assertion_handler != nullptr, 0)) {
    zvmf_quadratic::solve_with_checks(c0, c1, c2, n, x1, x2);
    return;
  }
  zvmf_quadratic::solve_one<Unchecked>(c0, c1, c2, n, x1, x2);
}

void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                 double* x1, double* x2) {
  std::size_t i = 0;
  // With a hook installed, every equation takes the scalar solver, which runs the checks; so does
  // every equation of arrays that overlap other than in place.
  if (ctb_assertion_handler == nullptr &&
      !zvmf_quadratic::overlaps_other_than_in_place(count, c0, c1, c2, n, x1, x2)) {
    i = zvmf_quadratic::solve_blocks<Unchecked>(count, c0, c1, c2, n, x1, x2);
  }
  for (; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

}  // namespace ZVMF_QUADRATIC_TARGET

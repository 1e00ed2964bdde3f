// The solver path of a target's compilations while no hook is installed: no check is evaluated,
// and the discriminant's rounding errors come from fused multiply-subtracts where the target has
// fused multiply-add (the compiler's __FMA__ or __ARM_FEATURE_FMA), else from Veltkamp's
// splitting. Include it after the algorithm.
#ifndef ZVMF_QUADRATIC_UNCHECKED_PATH_H
#define ZVMF_QUADRATIC_UNCHECKED_PATH_H

#include "quadratic/algorithm.h"

namespace ZVMF_QUADRATIC_TARGET {
namespace {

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
}  // namespace ZVMF_QUADRATIC_TARGET

#endif  // ZVMF_QUADRATIC_UNCHECKED_PATH_H

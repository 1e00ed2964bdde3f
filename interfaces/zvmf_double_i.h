// Inline definitions of ZvMfDouble's tolerance tests, which callers run in inner loops.
//
// Their NaN guarantees (a NaN argument gives false) hold only in code compiled without fast-math:
// -ffast-math and -ffinite-math-only let the compiler assume that no NaN or infinity occurs and
// fold the comparisons below accordingly. Such a build warns here; define
// ZVMF_ALLOW_FAST_MATH_CALLERS to silence the warning once you have accepted that.
#ifndef ZVMF_DOUBLE_I_H
#define ZVMF_DOUBLE_I_H

#include "zvmf_double.h"

#if (defined(__FAST_MATH__) || defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__) && \
    !defined(ZVMF_ALLOW_FAST_MATH_CALLERS)
#warning \
    "zvmf_double_i.h: fast-math breaks the NaN handling of dev_le_tol and err_le_tol; define ZVMF_ALLOW_FAST_MATH_CALLERS to silence this warning"
#endif

inline bool ZvMfDouble::dev_le_tol(double a, double b, double ta, double tr) {
  ZVMF_CHECK(ta > 0.0);
  ZVMF_CHECK(tr > 0.0);
  const double e = __builtin_fabs(a - b);
  if (ta >= e) return true;
  const double abs_a = __builtin_fabs(a);
  const double abs_b = __builtin_fabs(b);
  // The larger magnitude, chosen as max() chooses, as a selection the compiler makes without a
  // branch. A NaN in a or b makes e NaN and tr >= e / m false whatever m is; it still runs the
  // one-time generation, as max() does when it returns the library's NaN.
  const double m = abs_b > abs_a ? abs_b : abs_a;
  if (__builtin_expect(__builtin_isunordered(abs_a, abs_b), 0)) generate_inf_and_nan();
  return tr >= e / m;
}

inline bool ZvMfDouble::err_le_tol(double a, double b, double ta, double tr) {
  ZVMF_CHECK(ta > 0.0);
  ZVMF_CHECK(tr > 0.0);
  const double e = __builtin_fabs(a - b);
  if (ta >= e) return true;
  return tr >= e / __builtin_fabs(b);
}

#endif  // ZVMF_DOUBLE_I_H

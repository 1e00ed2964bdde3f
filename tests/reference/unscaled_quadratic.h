// A plain transcription of the quadratic solver's algorithm as it runs on unscaled coefficients:
// B = c1 * -0.5, the discriminant B^2 - c0 c2 with Kahan's correction (Dekker's exact products,
// Veltkamp splitting with 2^27 + 1), then the roots c0 / q and q / c2 with q = sqrt(D) * sign(B) +
// B.
//
// Tests compare the library against it only where it stays in range, to show that rescaling
// changes nothing where it is not needed. Every operation goes through RangeWatch, which notes
// whether any operand or result overflowed, underflowed or was subnormal. It is not an accuracy
// reference; quad_reference.h is. Like the library, it must be compiled with -ffp-contract=off, so
// that no product and sum are fused.
#ifndef ZVMF_TESTS_REFERENCE_UNSCALED_QUADRATIC_H
#define ZVMF_TESTS_REFERENCE_UNSCALED_QUADRATIC_H

#include <cfloat>
#include <cmath>

namespace zvmf_test {

struct UnscaledQuadraticResult {
  int count = 0;  // 0 or 2
  double x1 = 0.0;
  double x2 = 0.0;
  // No operand or intermediate was infinite, NaN or subnormal, and no product or quotient of
  // nonzero operands rounded to zero.
  bool stayed_in_range = true;
};

// Rounds every operation on its own and records any departure from the normal range.
class RangeWatch {
 public:
  bool stayed_in_range() const { return stayed_in_range_; }

  double Watch(double v) {
    const double magnitude = std::fabs(v);
    if (!(magnitude <= DBL_MAX) || (magnitude != 0.0 && magnitude < DBL_MIN)) {
      stayed_in_range_ = false;
    }
    return v;
  }
  double Add(double a, double b) { return Watch(a + b); }
  double Sub(double a, double b) { return Watch(a - b); }
  double Mul(double a, double b) { return Product(a, b, a * b); }
  double Div(double a, double b) { return Product(a, b, a / b); }
  double Sqrt(double a) { return Watch(std::sqrt(a)); }

 private:
  // A zero product or quotient of nonzero operands is an underflow.
  double Product(double a, double b, double result) {
    if (result == 0.0 && a != 0.0 && b != 0.0) stayed_in_range_ = false;
    return Watch(result);
  }

  bool stayed_in_range_ = true;
};

// Requires c2 != 0 (the solver hands c2 = 0 to the linear solver before any of this runs).
inline UnscaledQuadraticResult SolveUnscaledQuadratic(double c0, double c1, double c2) {
  RangeWatch w;
  w.Watch(c0);
  w.Watch(c1);
  w.Watch(c2);
  const double split_factor = 134217729.0;  // 2^27 + 1
  const auto split_high = [&](double v) {
    const double t = w.Mul(split_factor, v);
    return w.Sub(t, w.Sub(t, v));
  };
  const auto discriminant = [&](double a, double b, double c) {
    const double p = w.Mul(b, b);
    const double q = w.Mul(a, c);
    const double d = w.Sub(p, q);
    if (!(w.Add(q, p) > w.Mul(3.0, std::fabs(d)))) return d;
    const double a_hi = split_high(a), a_lo = w.Sub(a, a_hi);
    const double b_hi = split_high(b), b_lo = w.Sub(b, b_hi);
    const double c_hi = split_high(c), c_lo = w.Sub(c, c_hi);
    const double dp =
        w.Sub(w.Mul(b_lo, b_lo),
              w.Sub(w.Sub(w.Sub(p, w.Mul(b_hi, b_hi)), w.Mul(b_hi, b_lo)), w.Mul(b_hi, b_lo)));
    const double dq =
        w.Sub(w.Mul(c_lo, a_lo),
              w.Sub(w.Sub(w.Sub(q, w.Mul(c_hi, a_hi)), w.Mul(c_hi, a_lo)), w.Mul(c_lo, a_hi)));
    return w.Add(w.Sub(dp, dq), d);
  };

  UnscaledQuadraticResult result;
  const double b = w.Mul(c1, -0.5);
  const double d = discriminant(c0, b, c2);
  if (d > 0.0) {
    result.count = 2;
    const double s = b >= 0.0 ? 1.0 : -1.0;
    const double q = w.Add(w.Mul(w.Sqrt(d), s), b);
    const double by_q = w.Div(c0, q);
    const double by_c2 = w.Div(q, c2);
    const bool by_q_first = w.Mul(s, c2) > 0.0;
    result.x1 = by_q_first ? by_q : by_c2;
    result.x2 = by_q_first ? by_c2 : by_q;
  } else if (d == 0.0) {
    result.count = 2;
    result.x1 = w.Div(b, c2);
    result.x2 = result.x1;
  }
  result.stayed_in_range = w.stayed_in_range();
  return result;
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_REFERENCE_UNSCALED_QUADRATIC_H

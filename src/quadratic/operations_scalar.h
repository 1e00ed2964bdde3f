// The quadratic solver's operations on one equation in plain doubles: the lane type of the scalar
// solver. Comparisons give a truth value and selections are conditional, so the compiler keeps the
// doubles in their registers and turns the tests that feed a branch into one comparison each.
#ifndef ZVMF_QUADRATIC_OPERATIONS_SCALAR_H
#define ZVMF_QUADRATIC_OPERATIONS_SCALAR_H

#include <cmath>
#include <cstdint>

#include "quadratic/operations.h"

namespace zvmf_quadratic {
namespace {

// One truth value: a type of its own, so that ~ negates it as it negates a lane mask (~ of a bool
// would be an int, and true).
struct Truth {
  bool holds;
};
inline Truth operator&(Truth a, Truth b) { return {static_cast<bool>(a.holds & b.holds)}; }
inline Truth operator|(Truth a, Truth b) { return {static_cast<bool>(a.holds | b.holds)}; }
inline Truth operator~(Truth a) { return {!a.holds}; }
inline bool any(Truth m) { return m.holds; }
inline bool all(Truth m) { return m.holds; }

template <>
struct LaneTypes<double> {
  static constexpr int kLanes = 1;
  using Bits = std::int64_t;
  using Mask = Truth;
};

inline Truth lt(double a, double b) { return {a < b}; }
inline Truth le(double a, double b) { return {a <= b}; }
inline Truth gt(double a, double b) { return {a > b}; }
inline Truth ge(double a, double b) { return {a >= b}; }
inline Truth eq(double a, double b) { return {a == b}; }
inline Truth lt(std::int64_t a, std::int64_t b) { return {a < b}; }
inline Truth gt(std::int64_t a, std::int64_t b) { return {a > b}; }
inline Truth ge(std::int64_t a, std::int64_t b) { return {a >= b}; }
inline Truth eq(std::int64_t a, std::int64_t b) { return {a == b}; }

inline double select(Truth m, double a, double b) { return m.holds ? a : b; }
inline std::int64_t select(Truth m, std::int64_t a, std::int64_t b) { return m.holds ? a : b; }

inline std::int64_t as_bits(double v) { return bits_of(v); }
inline double as_doubles(std::int64_t bits) { return double_of(bits); }
inline std::int64_t shift_right_logical(std::int64_t bits, int n) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(bits) >> n);
}

inline double magnitude(double v) { return std::fabs(v); }
// The magnitude of `magnitude_of`, which is not negative, with the sign of `sign_of`.
inline double with_sign_of(double sign_of, double magnitude_of) {
  return std::copysign(magnitude_of, sign_of);
}

// sqrt(x) where x > 0, +0 elsewhere (NaN included): no square root of a negative number is taken.
inline double sqrt_of_positive(double x) { return x > 0.0 ? std::sqrt(x) : 0.0; }

// x * y - z rounded once. Only compilations for processors with fused multiply-add call it.
inline double fused_multiply_sub(double x, double y, double z) { return std::fma(x, y, -z); }

// {n1 / d1, n2 / d2} where a has the sign bit of `sign`, swapped elsewhere: both
// quotients from one division of two-lane vectors, and the order from a blend of the quotients
// with their swap by the sign bit of a xor sign, in the vector registers, not from a branch that
// the random signs of roots would mispredict.
inline LanePair<double> quotients_in_sign_order(double a, double sign, double n1, double d1,
                                                double n2, double d2) {
  using Two = double __attribute__((vector_size(16)));
  using TwoBits = std::int64_t __attribute__((vector_size(16)));
  const Two quotients = Two{n1, n2} / Two{d1, d2};
  const Two swapped = {quotients[1], quotients[0]};
  const TwoBits signs =
      reinterpret_cast<TwoBits>(Two{a, a}) ^ reinterpret_cast<TwoBits>(Two{sign, sign});
  const Two ordered = signs >= TwoBits{} ? quotients : swapped;
  return {ordered[0], ordered[1]};
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_SCALAR_H

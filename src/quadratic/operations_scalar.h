// The quadratic solver's operations on one equation: the lanes of the scalar solver are a double,
// its bit pattern and a truth value. Private to the library, and of internal linkage, like every
// operations file: each compilation keeps its own copy, built for its own instruction set.
#ifndef ZVMF_QUADRATIC_OPERATIONS_SCALAR_H
#define ZVMF_QUADRATIC_OPERATIONS_SCALAR_H

#include <cmath>
#include <cstdint>

#include "quadratic/bits.h"

namespace zvmf_quadratic {
namespace {

// Lane types of a vector of doubles V: Bits holds bit patterns and exponents, Mask one truth
// value a lane. Each operations file gives its own.
template <class V>
struct LaneTypes;

struct ScalarMask {
  bool is_set;
};
inline ScalarMask operator&(ScalarMask a, ScalarMask b) { return {a.is_set && b.is_set}; }
inline ScalarMask operator|(ScalarMask a, ScalarMask b) { return {a.is_set || b.is_set}; }
inline ScalarMask operator~(ScalarMask a) { return {!a.is_set}; }
inline bool any(ScalarMask m) { return m.is_set; }
inline bool all(ScalarMask m) { return m.is_set; }

template <>
struct LaneTypes<double> {
  using Bits = std::int64_t;
  using Mask = ScalarMask;
};

// Ordered comparisons: false where either side is NaN, except ne.
inline ScalarMask lt(double a, double b) { return {a < b}; }
inline ScalarMask le(double a, double b) { return {a <= b}; }
inline ScalarMask gt(double a, double b) { return {a > b}; }
inline ScalarMask ge(double a, double b) { return {a >= b}; }
inline ScalarMask eq(double a, double b) { return {a == b}; }
inline ScalarMask lt(std::int64_t a, std::int64_t b) { return {a < b}; }
inline ScalarMask gt(std::int64_t a, std::int64_t b) { return {a > b}; }
inline ScalarMask ge(std::int64_t a, std::int64_t b) { return {a >= b}; }
inline ScalarMask eq(std::int64_t a, std::int64_t b) { return {a == b}; }

// Bit patterns compared and ordered as unsigned numbers.
inline std::uint64_t as_unsigned(std::int64_t a) { return static_cast<std::uint64_t>(a); }
inline ScalarMask le_unsigned(std::int64_t a, std::int64_t b) {
  return {as_unsigned(a) <= as_unsigned(b)};
}
inline ScalarMask ge_unsigned(std::int64_t a, std::int64_t b) {
  return {as_unsigned(a) >= as_unsigned(b)};
}
inline std::int64_t min_unsigned(std::int64_t a, std::int64_t b) {
  return as_unsigned(a) < as_unsigned(b) ? a : b;
}
inline std::int64_t max_unsigned(std::int64_t a, std::int64_t b) {
  return as_unsigned(a) < as_unsigned(b) ? b : a;
}

inline double select(ScalarMask m, double a, double b) { return m.is_set ? a : b; }
inline std::int64_t select(ScalarMask m, std::int64_t a, std::int64_t b) {
  return m.is_set ? a : b;
}

inline std::int64_t as_bits(double v) { return bits_of(v); }
inline double as_doubles(std::int64_t bits) { return double_of(bits); }

// sqrt(x) where m is set, +0 elsewhere: no square root of a negative number is taken.
inline double sqrt_where(ScalarMask m, double x) { return std::sqrt(m.is_set ? x : 0.0); }
// x * y - z rounded once. Only compilations for processors with fused multiply-add call it.
inline double fused_multiply_sub(double x, double y, double z) { return std::fma(x, y, -z); }

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_SCALAR_H

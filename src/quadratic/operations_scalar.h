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

// The lane's mask and its selections are those of a two-lane vector, of which only the first lane
// counts: compiled to the vector registers' comparisons and bit operations (SSE, NEON), with the
// double in the register that holds it, rather than to branches that random data would mispredict
// or to moves through general registers.
using PairDoubles = double __attribute__((vector_size(16)));
using PairBits = std::int64_t __attribute__((vector_size(16)));

struct ScalarMask {
  PairBits bits;  // lane 0: all ones or zero
};
inline ScalarMask operator&(ScalarMask a, ScalarMask b) { return {a.bits & b.bits}; }
inline ScalarMask operator|(ScalarMask a, ScalarMask b) { return {a.bits | b.bits}; }
inline ScalarMask operator~(ScalarMask a) { return {~a.bits}; }
inline bool any(ScalarMask m) { return m.bits[0] != 0; }
inline bool all(ScalarMask m) { return m.bits[0] != 0; }

template <>
struct LaneTypes<double> {
  using Bits = std::int64_t;
  using Mask = ScalarMask;
};

inline PairDoubles pair_of(double v) { return PairDoubles{v, 0.0}; }
inline PairBits pair_of(std::int64_t v) { return PairBits{v, 0}; }

// Ordered comparisons: false where either side is NaN.
inline ScalarMask lt(double a, double b) { return {pair_of(a) < pair_of(b)}; }
inline ScalarMask le(double a, double b) { return {pair_of(a) <= pair_of(b)}; }
inline ScalarMask gt(double a, double b) { return {pair_of(a) > pair_of(b)}; }
inline ScalarMask ge(double a, double b) { return {pair_of(a) >= pair_of(b)}; }
inline ScalarMask eq(double a, double b) { return {pair_of(a) == pair_of(b)}; }
inline ScalarMask lt(std::int64_t a, std::int64_t b) { return {pair_of(a) < pair_of(b)}; }
inline ScalarMask gt(std::int64_t a, std::int64_t b) { return {pair_of(a) > pair_of(b)}; }
inline ScalarMask ge(std::int64_t a, std::int64_t b) { return {pair_of(a) >= pair_of(b)}; }
inline ScalarMask eq(std::int64_t a, std::int64_t b) { return {pair_of(a) == pair_of(b)}; }

inline double select(ScalarMask m, double a, double b) { return (m.bits ? pair_of(a) : pair_of(b))[0]; }
inline std::int64_t select(ScalarMask m, std::int64_t a, std::int64_t b) {
  return (m.bits ? pair_of(a) : pair_of(b))[0];
}

inline double magnitude(double v) { return std::fabs(v); }
// The magnitude of `magnitude_of`, which is not negative, with the sign of `sign_of`.
inline double with_sign_of(double sign_of, double magnitude_of) {
  return std::copysign(magnitude_of, sign_of);
}

inline std::int64_t as_bits(double v) { return bits_of(v); }
inline double as_doubles(std::int64_t bits) { return double_of(bits); }

// sqrt(x) where m is set, +0 elsewhere: no square root of a negative number is taken.
inline double sqrt_where(ScalarMask m, double x) { return std::sqrt(select(m, x, 0.0)); }
// x * y - z rounded once. Only compilations for processors with fused multiply-add call it.
inline double fused_multiply_sub(double x, double y, double z) { return std::fma(x, y, -z); }

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_SCALAR_H

// The quadratic solver's operations on 4 equations at once with AVX2 and FMA: the vector
// extension's, and AVX2's own blends, square root, fused multiply-subtract, masked store and sign
// mask.
// Included with ZVMF_VECTOR_LANES 4.
#ifndef ZVMF_QUADRATIC_OPERATIONS_AVX2_H
#define ZVMF_QUADRATIC_OPERATIONS_AVX2_H

#include <immintrin.h>

#include <cstdint>

#include "quadratic/operations_vector_extension.h"

static_assert(ZVMF_VECTOR_LANES == 4, "AVX2 holds 4 doubles");

namespace zvmf_quadratic {
namespace {

// The blends read only the sign bit of each lane of their choice, which is all that a mask's
// lanes, all ones or all zeros, need. Written out in assembly: GCC reads a mask lane as set where
// it is nonzero (or negative, for the intrinsic), and compares it with zero before each blend,
// one or two instructions more, which the steps beyond the tame range take at some 30 blends.
inline Doubles blend_on_sign_bits(Doubles sign_set, Doubles if_set, Doubles if_clear) {
  Doubles chosen;
  __asm__("vblendvpd %3, %1, %2, %0" : "=x"(chosen) : "x"(if_set), "x"(if_clear), "x"(sign_set));
  return chosen;
}
inline Doubles select(VectorMask m, Doubles a, Doubles b) {
  return blend_on_sign_bits(reinterpret_cast<Doubles>(m.lanes), a, b);
}
// Bytes blended on their top bits, which a mask's lanes set throughout: in the integer domain.
inline Int64s select(VectorMask m, Int64s a, Int64s b) {
  Int64s chosen;
  __asm__("vpblendvb %3, %1, %2, %0" : "=x"(chosen) : "x"(a), "x"(b), "x"(m.lanes));
  return chosen;
}

inline unsigned lane_set(VectorMask m) {
  return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m.lanes)));
}
inline bool any(VectorMask m) { return lane_set(m) != 0; }
inline bool all(VectorMask m) { return lane_set(m) == 0xf; }

// sqrt(x) where x > 0, +0 elsewhere (NaN included): no square root of a negative number is taken.
// The comparison and-ed with x, which every vector pipe can do, and not a blend, which fewer can.
inline Doubles sqrt_of_positive(Doubles x) {
  return _mm256_sqrt_pd(_mm256_and_pd(reinterpret_cast<__m256d>(gt(x, Doubles{}).lanes), x));
}
inline Doubles fused_multiply_sub(Doubles x, Doubles y, Doubles z) {
  return _mm256_fmsub_pd(x, y, z);
}
// The counts of the 16 sets of lanes with roots, looked up by the sign mask, which the block's
// choice of stores reads too: no conversion of the 64-bit lanes to 32 bits.
inline void store_counts(int* n, VectorMask has_roots) {
  alignas(16) static constexpr std::int32_t kCounts[16][4] = {
      {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {2, 2, 0, 0}, {0, 0, 2, 0}, {2, 0, 2, 0},
      {0, 2, 2, 0}, {2, 2, 2, 0}, {0, 0, 0, 2}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 2, 0, 2},
      {0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}};
  _mm_storeu_si128(
      reinterpret_cast<__m128i_u*>(n),
      _mm_loadu_si128(reinterpret_cast<const __m128i_u*>(kCounts[lane_set(has_roots)])));
}
inline void store_where(double* p, VectorMask m, Doubles v) {
  _mm256_maskstore_pd(p, reinterpret_cast<__m256i>(m.lanes), v);
}
// One blend on the sign bits of a xor b.
inline Doubles select_where_signs_differ(Doubles a, Doubles b, Doubles if_differ, Doubles if_same) {
  return blend_on_sign_bits(_mm256_xor_pd(a, b), if_differ, if_same);
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_AVX2_H

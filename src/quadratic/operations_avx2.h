// The quadratic solver's operations on 4 equations at once with AVX2 and FMA: the vector
// extension's, and AVX2's own square root, fused multiply-subtract, masked store, sign mask and
// blend on sign bits.
// Included with ZVMF_VECTOR_LANES 4.
#ifndef ZVMF_QUADRATIC_OPERATIONS_AVX2_H
#define ZVMF_QUADRATIC_OPERATIONS_AVX2_H

#include <immintrin.h>

#include <cstdint>

#include "quadratic/operations_vector_extension.h"

static_assert(ZVMF_VECTOR_LANES == 4, "AVX2 holds 4 doubles");

namespace zvmf_quadratic {
namespace {

inline unsigned lane_set(VectorMask m) {
  return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m.lanes)));
}
inline bool any(VectorMask m) { return lane_set(m) != 0; }
inline bool all(VectorMask m) { return lane_set(m) == 0xf; }

// sqrt(x) where x > 0, +0 elsewhere (NaN included): no square root of a negative number is taken.
inline Doubles sqrt_of_positive(Doubles x) {
  return _mm256_sqrt_pd(select(gt(x, Doubles{}), x, Doubles{}));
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
// One blend on the sign bits of a xor b, which is all that vblendvpd reads.
inline Doubles select_where_signs_differ(Doubles a, Doubles b, Doubles if_differ, Doubles if_same) {
  return _mm256_blendv_pd(if_same, if_differ, _mm256_xor_pd(a, b));
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_AVX2_H

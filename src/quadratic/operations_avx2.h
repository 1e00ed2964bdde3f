// The quadratic solver's operations on 4 equations at once with AVX2 and FMA: the vector
// extension's, and AVX2's own square root, fused multiply-subtract, masked store and sign mask.
// Included with ZVMF_VECTOR_LANES 4.
#ifndef ZVMF_QUADRATIC_OPERATIONS_AVX2_H
#define ZVMF_QUADRATIC_OPERATIONS_AVX2_H

#include <immintrin.h>

#include "quadratic/operations_vector_extension.h"

static_assert(ZVMF_VECTOR_LANES == 4, "AVX2 holds 4 doubles");

namespace zvmf_quadratic {
namespace {

inline unsigned lane_set(VectorMask4 m) {
  return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m.lanes)));
}
inline bool any(VectorMask4 m) { return lane_set(m) != 0; }
inline bool all(VectorMask4 m) { return lane_set(m) == 0xf; }

// sqrt(x) where x > 0, +0 elsewhere (NaN included): no square root of a negative number is taken.
inline Doubles4 sqrt_of_positive(Doubles4 x) {
  return _mm256_sqrt_pd(select(gt(x, Doubles4{}), x, Doubles4{}));
}
inline Doubles4 fused_multiply_sub(Doubles4 x, Doubles4 y, Doubles4 z) {
  return _mm256_fmsub_pd(x, y, z);
}
inline void store_where(double* p, VectorMask4 m, Doubles4 v) {
  _mm256_maskstore_pd(p, reinterpret_cast<__m256i>(m.lanes), v);
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_AVX2_H

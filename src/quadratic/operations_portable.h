// The quadratic solver's operations on ZVMF_VECTOR_LANES equations at once for any processor: the
// vector extension's, and lane by lane those it lacks. The compiler turns the loops into the
// processor's vector instructions where it has them.
#ifndef ZVMF_QUADRATIC_OPERATIONS_PORTABLE_H
#define ZVMF_QUADRATIC_OPERATIONS_PORTABLE_H

#include <cmath>

#include "quadratic/operations_vector_extension.h"

namespace zvmf_quadratic {
namespace {

inline Doubles select(VectorMask m, Doubles a, Doubles b) { return m.lanes ? a : b; }
inline Int64s select(VectorMask m, Int64s a, Int64s b) { return m.lanes ? a : b; }

// One bit a lane, lane 0 the lowest.
inline unsigned lane_set(VectorMask m) {
  unsigned set = 0;
  for (int j = 0; j < ZVMF_VECTOR_LANES; ++j) set |= (m.lanes[j] != 0 ? 1u : 0u) << j;
  return set;
}
inline bool any(VectorMask m) { return lane_set(m) != 0; }
inline bool all(VectorMask m) { return lane_set(m) == (1u << ZVMF_VECTOR_LANES) - 1; }

// sqrt(x) where x > 0, +0 elsewhere (NaN included): no square root of a negative number is taken.
inline Doubles sqrt_of_positive(Doubles x) {
  const Doubles radicands = select(gt(x, Doubles{}), x, Doubles{});
  Doubles roots;
  for (int j = 0; j < ZVMF_VECTOR_LANES; ++j) roots[j] = std::sqrt(radicands[j]);
  return roots;
}

// x * y - z rounded once. Only compilations for processors with fused multiply-add call it.
inline Doubles fused_multiply_sub(Doubles x, Doubles y, Doubles z) {
  Doubles r;
  for (int j = 0; j < ZVMF_VECTOR_LANES; ++j) r[j] = std::fma(x[j], y[j], -z[j]);
  return r;
}

// 2 where has_roots is set, 0 elsewhere.
inline void store_counts(int* n, VectorMask has_roots) {
  const Int32s counts = __builtin_convertvector(has_roots.lanes & 2, Int32s);
  std::memcpy(n, &counts, sizeof counts);
}

// Writes the lanes of v where m is set; the other doubles at p are neither read nor written.
inline void store_where(double* p, VectorMask m, Doubles v) {
  for (int j = 0; j < ZVMF_VECTOR_LANES; ++j) {
    if (m.lanes[j] != 0) p[j] = v[j];
  }
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_PORTABLE_H

// The quadratic solver's operations on ZVMF_VECTOR_LANES equations at once that GCC's vector
// extension (which Clang shares) gives on any processor: arithmetic, comparisons, blends and bit
// operations lane by lane. A comparison sets every bit of a lane where it holds. The operations
// files that include it add the few operations that the extension lacks, and select.
#ifndef ZVMF_QUADRATIC_OPERATIONS_VECTOR_EXTENSION_H
#define ZVMF_QUADRATIC_OPERATIONS_VECTOR_EXTENSION_H

#include <cstdint>
#include <cstring>

#include "quadratic/operations.h"

namespace zvmf_quadratic {
namespace {

static_assert(ZVMF_VECTOR_LANES >= 2 && (ZVMF_VECTOR_LANES & (ZVMF_VECTOR_LANES - 1)) == 0,
              "a power of two, at least 2 lanes");

using Doubles = double __attribute__((vector_size(8 * ZVMF_VECTOR_LANES)));
using Int64s = std::int64_t __attribute__((vector_size(8 * ZVMF_VECTOR_LANES)));
using Int32s = std::int32_t __attribute__((vector_size(4 * ZVMF_VECTOR_LANES)));
using UInt64s = std::uint64_t __attribute__((vector_size(8 * ZVMF_VECTOR_LANES)));

struct VectorMask {
  Int64s lanes;  // all ones or zero
};
inline VectorMask operator&(VectorMask a, VectorMask b) { return {a.lanes & b.lanes}; }
inline VectorMask operator|(VectorMask a, VectorMask b) { return {a.lanes | b.lanes}; }
inline VectorMask operator~(VectorMask a) { return {~a.lanes}; }

template <>
struct LaneTypes<Doubles> {
  static constexpr int kLanes = ZVMF_VECTOR_LANES;
  using Bits = Int64s;
  using Mask = VectorMask;
};

inline VectorMask lt(Doubles a, Doubles b) { return {a < b}; }
inline VectorMask le(Doubles a, Doubles b) { return {a <= b}; }
inline VectorMask gt(Doubles a, Doubles b) { return {a > b}; }
inline VectorMask ge(Doubles a, Doubles b) { return {a >= b}; }
inline VectorMask eq(Doubles a, Doubles b) { return {a == b}; }
inline VectorMask lt(Int64s a, Int64s b) { return {a < b}; }
inline VectorMask gt(Int64s a, Int64s b) { return {a > b}; }
inline VectorMask ge(Int64s a, Int64s b) { return {a >= b}; }
inline VectorMask eq(Int64s a, Int64s b) { return {a == b}; }

inline Int64s as_bits(Doubles v) { return reinterpret_cast<Int64s>(v); }
inline Doubles as_doubles(Int64s bits) { return reinterpret_cast<Doubles>(bits); }
inline Int64s shift_right_logical(Int64s bits, int n) {
  return reinterpret_cast<Int64s>(reinterpret_cast<UInt64s>(bits) >> n);
}

inline void store(double* p, Doubles v) { std::memcpy(p, &v, sizeof v); }

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_VECTOR_EXTENSION_H

// Several doubles in the lanes of one vector register, for the batch solver: GCC's vector extension
// (which Clang shares) gives the arithmetic, comparisons and bit operations lane by lane; the few
// operations it lacks come from the instruction set that ZVMF_QUADRATIC_LANES names: 4 lanes with
// AVX2 and FMA, 8 with AVX-512 (F, DQ, VL). Private to the library.
#ifndef ZVMF_LANES_H
#define ZVMF_LANES_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace zvmf_lanes {
// Each target's compilation has its own copies, of its own width: functions such as load() and
// broadcast() have the same names for 4 and 8 lanes, and as inline functions of external linkage
// the linker would keep one of them for both targets wherever they are not inlined (at -O0).
namespace {

constexpr int kLanes = ZVMF_QUADRATIC_LANES;
static_assert(kLanes == 4 || kLanes == 8, "the batch solver has 4 lanes (AVX2) or 8 (AVX-512)");

using Lanes = double __attribute__((vector_size(8 * kLanes)));
// Bit patterns and masks; a comparison of Lanes gives all ones in a lane where it holds, else zero.
using LaneBits = std::int64_t __attribute__((vector_size(8 * kLanes)));
using LaneInts = std::int32_t __attribute__((vector_size(4 * kLanes)));
// One bit a lane, lane 0 the lowest.
using LaneSet = unsigned;
constexpr LaneSet kAllLanes = (1u << kLanes) - 1;

inline Lanes load(const double* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store(double* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
inline void store(int* p, LaneInts v) { std::memcpy(p, &v, sizeof v); }

inline LaneBits bits_of(Lanes v) { return reinterpret_cast<LaneBits>(v); }
inline Lanes lanes_of(LaneBits v) { return reinterpret_cast<Lanes>(v); }
inline Lanes broadcast(double x) { return Lanes{} + x; }
// a where mask is set, else b.
inline Lanes select(LaneBits mask, Lanes a, Lanes b) { return mask ? a : b; }
inline LaneBits select(LaneBits mask, LaneBits a, LaneBits b) { return mask ? a : b; }

#if ZVMF_QUADRATIC_LANES == 8
inline LaneSet lane_set(LaneBits mask) {
  return _mm512_movepi64_mask(reinterpret_cast<__m512i>(mask));
}
// sqrt(x) where mask is set, +0 elsewhere; the other lanes take no square root at all.
inline Lanes sqrt_where(LaneBits mask, Lanes x) {
  return _mm512_maskz_sqrt_pd(static_cast<__mmask8>(lane_set(mask)), x);
}
// x * y - z rounded once.
inline Lanes fused_multiply_sub(Lanes x, Lanes y, Lanes z) { return _mm512_fmsub_pd(x, y, z); }
// Writes the lanes of v where mask is set; the other doubles at p are neither read nor written.
inline void store_where(double* p, LaneBits mask, Lanes v) {
  _mm512_mask_storeu_pd(p, static_cast<__mmask8>(lane_set(mask)), v);
}
#else
inline LaneSet lane_set(LaneBits mask) {
  return static_cast<LaneSet>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
}
inline Lanes sqrt_where(LaneBits mask, Lanes x) { return _mm256_sqrt_pd(select(mask, x, Lanes{})); }
inline Lanes fused_multiply_sub(Lanes x, Lanes y, Lanes z) { return _mm256_fmsub_pd(x, y, z); }
inline void store_where(double* p, LaneBits mask, Lanes v) {
  _mm256_maskstore_pd(p, reinterpret_cast<__m256i>(mask), v);
}
#endif

}  // namespace
}  // namespace zvmf_lanes

#endif  // ZVMF_LANES_H

// The quadratic solver's operations on 8 equations at once with AVX-512 (F, DQ, VL): comparisons
// into mask registers, masked blends, a masked square root and masked stores. Arithmetic is the
// vector extension's, on the same registers.
#ifndef ZVMF_QUADRATIC_OPERATIONS_AVX512_H
#define ZVMF_QUADRATIC_OPERATIONS_AVX512_H

#include <immintrin.h>

#include "quadratic/operations.h"

static_assert(ZVMF_VECTOR_LANES == 8, "AVX-512 holds 8 doubles");

namespace zvmf_quadratic {
namespace {

// The vector extension's types of __m512d and __m512i, without their may_alias attribute, which a
// template argument would drop.
using Doubles = double __attribute__((vector_size(64)));
using Int64s = long long __attribute__((vector_size(64)));

struct MaskRegister {
  __mmask8 lanes;  // one bit a lane, lane 0 the lowest
};
// Mask operations in the mask registers themselves (AVX-512 DQ), not through general registers.
inline MaskRegister operator&(MaskRegister a, MaskRegister b) {
  return {_kand_mask8(a.lanes, b.lanes)};
}
inline MaskRegister operator|(MaskRegister a, MaskRegister b) {
  return {_kor_mask8(a.lanes, b.lanes)};
}
inline MaskRegister operator~(MaskRegister a) { return {_knot_mask8(a.lanes)}; }
inline unsigned lane_set(MaskRegister m) { return _cvtmask8_u32(m.lanes); }
inline bool any(MaskRegister m) { return _kortestz_mask8_u8(m.lanes, m.lanes) == 0; }
inline bool all(MaskRegister m) { return _kortestc_mask8_u8(m.lanes, m.lanes) != 0; }

template <>
struct LaneTypes<Doubles> {
  static constexpr int kLanes = 8;
  using Bits = Int64s;
  using Mask = MaskRegister;
};

// Ordered and quiet: false where either side is NaN, and no exception for a quiet NaN.
inline MaskRegister lt(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)}; }
inline MaskRegister le(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a, b, _CMP_LE_OQ)}; }
inline MaskRegister gt(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a, b, _CMP_GT_OQ)}; }
inline MaskRegister ge(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a, b, _CMP_GE_OQ)}; }
inline MaskRegister eq(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)}; }
inline MaskRegister lt(Int64s a, Int64s b) { return {_mm512_cmplt_epi64_mask(a, b)}; }
inline MaskRegister gt(Int64s a, Int64s b) { return {_mm512_cmpgt_epi64_mask(a, b)}; }
inline MaskRegister ge(Int64s a, Int64s b) { return {_mm512_cmpge_epi64_mask(a, b)}; }
inline MaskRegister eq(Int64s a, Int64s b) { return {_mm512_cmpeq_epi64_mask(a, b)}; }

inline Doubles select(MaskRegister m, Doubles a, Doubles b) {
  return _mm512_mask_blend_pd(m.lanes, b, a);
}
inline Int64s select(MaskRegister m, Int64s a, Int64s b) {
  return _mm512_mask_blend_epi64(m.lanes, b, a);
}

inline Int64s as_bits(Doubles v) { return _mm512_castpd_si512(v); }
inline Doubles as_doubles(Int64s bits) { return _mm512_castsi512_pd(bits); }
inline Int64s shift_right_logical(Int64s bits, int n) {
  using UInt64s = unsigned long long __attribute__((vector_size(64)));
  return reinterpret_cast<Int64s>(reinterpret_cast<UInt64s>(bits) >> n);
}

// sqrt(x) where x > 0, +0 elsewhere (NaN included): the other lanes take no square root at all.
inline Doubles sqrt_of_positive(Doubles x) {
  return _mm512_maskz_sqrt_pd(_mm512_cmp_pd_mask(x, Doubles{}, _CMP_GT_OQ), x);
}
inline Doubles fused_multiply_sub(Doubles x, Doubles y, Doubles z) {
  return _mm512_fmsub_pd(x, y, z);
}

// The sign bits of a xor b as a mask (AVX-512 DQ), and one masked blend.
inline Doubles select_where_signs_differ(Doubles a, Doubles b, Doubles if_differ, Doubles if_same) {
  return _mm512_mask_blend_pd(_mm512_movepi64_mask(_mm512_castpd_si512(_mm512_xor_pd(a, b))),
                              if_same, if_differ);
}

inline void store(double* p, Doubles v) { _mm512_storeu_pd(p, v); }
inline void store_where(double* p, MaskRegister m, Doubles v) {
  _mm512_mask_storeu_pd(p, m.lanes, v);
}
inline void store_counts(int* n, MaskRegister has_roots) {
  _mm256_storeu_si256(reinterpret_cast<__m256i_u*>(n),
                      _mm256_maskz_mov_epi32(has_roots.lanes, _mm256_set1_epi32(2)));
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_AVX512_H

// The operations that the quadratic solver's algorithm (algorithm.h) is written over, and the lane
// types they act on. Private to the library. Each operations file provides them for its lane type
// V (operations_scalar.h for one equation in a plain double; the batch solver's files for a vector
// of doubles named Doubles), and is included before algorithm.h, whose templates find them by name.
// Operations files are of internal linkage: each compilation keeps its own copy, built for its own
// instruction set, where a shared inline copy could be one compiled for another processor.
//
// For V, Bits = LaneTypes<V>::Bits (an int64 a lane) and Mask = LaneTypes<V>::Mask (a truth value
// a lane):
//   V + - * / V, and with a double    IEEE arithmetic, lane by lane, rounded as the thread rounds
//   Bits + - * & | ^ >> <<, and int64 integer arithmetic lane by lane (>> arithmetic)
//   Mask & | ~                        logic lane by lane
//   any(m), all(m)                    whether m holds in some lane, in every lane
//   lt le gt ge eq (V, V)             ordered comparisons: false where either side is NaN
//   lt gt ge eq (Bits, Bits)          signed comparisons
//   select(m, a, b)                   a where m holds, b elsewhere, for V and for Bits
//   as_bits(v), as_doubles(bits)      the same bits as the other type
//   shift_right_logical(bits, n)      bits shifted right by n, zeros shifted in
//   sqrt_of_positive(x)               sqrt(x) where x > 0, +0 elsewhere, NaN included
//   fused_multiply_sub(x, y, z)       x * y - z rounded once (only where the target has FMA)
// and for the batch solver's lanes:
//   load<V>(p), store(p, v)           kLanes doubles at p, any alignment
//   store_where(p, m, v)              the lanes of v where m holds; the other doubles at p are
//                                     neither read nor written
//   store_counts(n, m)                kLanes ints at n: 2 where m holds, 0 elsewhere
//   lane_set(m)                       one bit a lane, lane 0 the lowest
// The algorithm gives bit forms of magnitude, with_sign_of, select_where_signs_differ and
// quotients_in_sign_order that an operations file may replace by forms of its own.
#ifndef ZVMF_QUADRATIC_OPERATIONS_H
#define ZVMF_QUADRATIC_OPERATIONS_H

#include <cstring>

#include "quadratic/bits.h"

namespace zvmf_quadratic {
namespace {

// Lane types of V: kLanes, Bits for bit patterns and exponents, Mask for one truth value a lane.
// Each operations file gives its own.
template <class V>
struct LaneTypes;

// Two values a lane.
template <class V>
struct LanePair {
  V first;
  V second;
};

// The doubles at p, any alignment, in the lanes of V.
template <class V>
V load(const double* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_H

// The quadratic solver's operations on one equation: the lanes of a two-lane vector that both hold
// it. The scalar solver runs the algorithm on them, so that its masks, selections and bit
// operations stay in the vector registers (SSE, NEON) with the doubles, rather than going through
// branches that random data would mispredict or through general registers; both lanes compute the
// same bits.
#ifndef ZVMF_QUADRATIC_OPERATIONS_PAIR_H
#define ZVMF_QUADRATIC_OPERATIONS_PAIR_H

#define ZVMF_VECTOR_LANES 2
#include "quadratic/operations_portable.h"
#undef ZVMF_VECTOR_LANES

namespace zvmf_quadratic {
namespace {

using Pair = Doubles2;

// The equation's coefficient, or its root, in both lanes.
inline Pair pair_of(double v) { return Pair{v, v}; }

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_OPERATIONS_PAIR_H

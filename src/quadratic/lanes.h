// What every operations file of the quadratic solver shares. Private to the library. Operations
// files are of internal linkage: each compilation keeps its own copy, built for its own
// instruction set, where a shared inline copy could be one compiled for another processor.
#ifndef ZVMF_QUADRATIC_LANES_H
#define ZVMF_QUADRATIC_LANES_H

#include <cstring>

#include "quadratic/bits.h"

namespace zvmf_quadratic {
namespace {

// Lane types of a vector of doubles V: kLanes, Bits for bit patterns and exponents, Mask for one
// truth value a lane. Each operations file gives its own.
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

#endif  // ZVMF_QUADRATIC_LANES_H

// Bit patterns of binary64 that the quadratic solver's steps read and build. Private to the
// library, and of internal linkage like the operations: each compilation keeps its own copy,
// compiled for its own instruction set.
#ifndef ZVMF_QUADRATIC_BITS_H
#define ZVMF_QUADRATIC_BITS_H

#include <cstdint>
#include <cstring>

namespace zvmf_quadratic {
namespace {

constexpr std::int64_t kSignBit = INT64_MIN;
constexpr std::int64_t kMagnitudeBits = INT64_MAX;
constexpr std::int64_t kExponentBias = 1023;
constexpr std::int64_t kSignificandBits = 52;
constexpr std::int64_t kFractionBits = (std::int64_t{1} << kSignificandBits) - 1;
constexpr std::int64_t kExponentField = 0x7ff;  // the 11 bits of the biased exponent
// The exponents of normal doubles.
constexpr std::int64_t kLowestNormalExponent = -1022;
constexpr std::int64_t kHighestNormalExponent = 1023;
// A subnormal x is m * 2^-1074 with m its significand field.
constexpr std::int64_t kSubnormalExponentOffset = -1074;
// Constants rather than std::numeric_limits, whose members a compilation without optimisation
// would call out of line: one copy of them, compiled for whichever target the linker kept.
constexpr double kInfinity = __builtin_inf();
constexpr double kLargestDouble = 0x1.fffffffffffffp1023;

inline std::int64_t bits_of(double v) {
  std::int64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

inline double double_of(std::int64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace
}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_BITS_H

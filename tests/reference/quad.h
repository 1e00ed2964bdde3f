// Quad: IEEE 754 binary128 (113-bit significand, exponents to +-16383), the reference arithmetic of
// the tests, and the functions of it that they call, under libquadmath's names. On x86-64 it is
// GCC's __float128 with libquadmath. Where long double itself is binary128 (64-bit Arm Linux), GCC
// has no __float128 and no libquadmath: there it is long double, and the functions are the C
// library's long double ones.
#ifndef ZVMF_TESTS_REFERENCE_QUAD_H
#define ZVMF_TESTS_REFERENCE_QUAD_H

#include <cfloat>
#include <cstdio>
#include <string>

#if LDBL_MANT_DIG == 113

#include <cmath>

namespace zvmf_test {
using Quad = long double;
}  // namespace zvmf_test

inline long double fabsq(long double v) { return std::fabs(v); }
inline long double fmaxq(long double a, long double b) { return std::fmax(a, b); }
inline int ilogbq(long double v) { return std::ilogb(v); }
inline long double scalbnq(long double v, int exponent) { return std::scalbn(v, exponent); }
inline long double sqrtq(long double v) { return std::sqrt(v); }

namespace zvmf_test {
// v in hexadecimal, every digit of its significand.
inline std::string QuadHex(Quad v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.28La", v);
  return text;
}
}  // namespace zvmf_test

#else

#include <quadmath.h>

namespace zvmf_test {
using Quad = __float128;

// v in hexadecimal, every digit of its significand.
inline std::string QuadHex(Quad v) {
  char text[64];
  quadmath_snprintf(text, sizeof text, "%.28Qa", v);
  return text;
}
}  // namespace zvmf_test

#endif

#endif  // ZVMF_TESTS_REFERENCE_QUAD_H

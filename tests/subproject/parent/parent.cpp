// The program of a parent project that embeds the library. It may be compiled with -ffast-math,
// so it compares results by their bits only, never with floating-point comparisons, and builds its
// special inputs from bits too. It fails when one of the library's results differs from the exact
// value derived by hand (each is the correctly rounded root or value), or when the build defined
// NDEBUG although the parent chose no build type.
#include <xmmintrin.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

constexpr std::uint64_t kNegativeZeroBits = 0x8000000000000000u;
constexpr std::uint64_t kInfBits = 0x7FF0000000000000u;
constexpr std::uint64_t kQuietNanBits = 0x7FF8000000000000u;
constexpr std::uint64_t kExponentBits = 0x7FF0000000000000u;
constexpr std::uint64_t kSignificandBits = 0x000FFFFFFFFFFFFFu;
// MXCSR: flush-to-zero and denormals-are-zero, which a fast-math program sets at startup.
constexpr unsigned kFlushSubnormals = 0x8040u;

std::uint64_t Bits(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Through a volatile, so that the compiler cannot fold the value under fast-math assumptions.
double FromBits(std::uint64_t bits) {
  volatile std::uint64_t opaque = bits;
  const std::uint64_t value_bits = opaque;
  double x;
  std::memcpy(&x, &value_bits, sizeof x);
  return x;
}

bool IsNanBits(std::uint64_t bits) {
  return (bits & kExponentBits) == kExponentBits && (bits & kSignificandBits) != 0;
}

int failures = 0;

void ExpectBits(const char* what, double actual, double expected) {
  if (Bits(actual) == Bits(expected)) return;
  ++failures;
  std::printf("%s: got bits %016" PRIX64 ", expected %016" PRIX64 "\n", what, Bits(actual),
              Bits(expected));
}

void ExpectNan(const char* what, double actual) {
  if (IsNanBits(Bits(actual))) return;
  ++failures;
  std::printf("%s: got bits %016" PRIX64 ", expected a NaN\n", what, Bits(actual));
}

void ExpectCount(const char* what, int actual, int expected) {
  if (actual == expected) return;
  ++failures;
  std::printf("%s: got %d roots, expected %d\n", what, actual, expected);
}

// Quadratic equations whose roots depend on strict rounding: close roots whose discriminant
// 2^-54 cancels completely in plain arithmetic, products beyond the double range, signed zeros.
void CheckQuadratic() {
  int n = 0;
  double x1 = 0.0;
  double x2 = 0.0;
  // (1 + 2^-26) x^2 - 2 (1 + 2^-27) x + 1: roots 1 / (1 + 2^-26) and 1.
  ZvMfQuadraticEquation::solve(1.0, -0x1.0000002p+1, 0x1.0000004p+0, n, x1, x2);
  ExpectCount("close roots", n, 2);
  ExpectBits("close roots x1", x1, 0x1.ffffff8000002p-1);
  ExpectBits("close roots x2", x2, 1.0);
  // x^2 + 2^700 x + 1: roots -2^700 and -2^-700 rounded, although (2^699)^2 overflows.
  ZvMfQuadraticEquation::solve(1.0, 0x1p700, 1.0, n, x1, x2);
  ExpectCount("wide range", n, 2);
  ExpectBits("wide range x1", x1, -0x1p700);
  ExpectBits("wide range x2", x2, -0x1p-700);
  // x^2 + x: the zero root is 0 / q with q = -1, so -0.
  ZvMfQuadraticEquation::solve(0.0, 1.0, 1.0, n, x1, x2);
  ExpectCount("zero root", n, 2);
  ExpectBits("zero root x1", x1, -1.0);
  ExpectBits("zero root x2", x2, FromBits(kNegativeZeroBits));
  ZvMfQuadraticEquation::solve(1.0, FromBits(kQuietNanBits), 1.0, n, x1, x2);
  ExpectCount("NaN coefficient", n, 0);
}

void CheckLinearAndDouble() {
  int n = 0;
  double x = 0.0;
  ZvMfLinearEquation::solve(0.0, 5.0, n, x);  // -(0 / 5)
  ExpectCount("linear zero root", n, 1);
  ExpectBits("linear zero root x", x, FromBits(kNegativeZeroBits));

  const double inf = FromBits(kInfBits);
  const double nan = FromBits(kQuietNanBits);
  ExpectNan("max(nan, 1)", ZvMfDouble::max(nan, 1.0));
  ExpectBits("max(-0, +0)", ZvMfDouble::max(FromBits(kNegativeZeroBits), 0.0),
             FromBits(kNegativeZeroBits));
  ExpectBits("sgn_lhl(-0)", ZvMfDouble::sgn_lhl(FromBits(kNegativeZeroBits)), -1.0);
  ExpectBits("sgn(nan)", ZvMfDouble::sgn(nan), 0.0);
  ExpectNan("dev_rel(inf, inf)", ZvMfDouble::dev_rel(inf, inf));
  ExpectBits("err_rel(0.25, 0)", ZvMfDouble::err_rel(0.25, 0.0), inf);
  ExpectCount("is_nan(nan)", ZvMfDouble::is_nan(nan) ? 1 : 0, 1);
  ExpectCount("is_finite(inf)", ZvMfDouble::is_finite(inf) ? 1 : 0, 0);
  ExpectCount("logr(2^-1074)", ZvMfDouble::logr(0x1p-1074), -1023);
  // The inline tolerance tests, compiled with the parent's flags, on inputs whose answer does not
  // depend on NaN handling.
  ExpectCount("dev_le_tol(1, 1 + 2^-40)", ZvMfDouble::dev_le_tol(1.0, 1.0 + 0x1p-40, 1e-15, 1e-9),
              1);
}

}  // namespace

int main() {
#ifdef NDEBUG
  std::printf("NDEBUG is defined, although the parent chose no build type\n");
  ++failures;
#endif
  // The library's results under flushed subnormals are another matter; here the arithmetic is
  // IEEE 754's, as in the library's own tests.
  _mm_setcsr(_mm_getcsr() & ~kFlushSubnormals);
  CheckQuadratic();
  CheckLinearAndDouble();
  if (failures != 0) {
    std::printf("%d results differ\n", failures);
    return 1;
  }
  std::printf("every result as expected\n");
  return 0;
}

// libFuzzer target: raw bytes read as little-endian doubles, four at a time (a short last group is
// padded with +0.0), go into every public operation that takes doubles. Each result is checked
// against an expectation derived independently of the library: from the bits of the arguments, from
// quad-precision arithmetic (whose rounding to double is correct for +, -, *, / and sqrt, since
// 113 >= 2 * 53 + 2), and from the quad reference solvers. It checks
//   - classification, logr, signs, abs, scalr, ceil, floor, sqrt, mod, max, min, the deviations
//     and both tolerance tests, bit for bit (any NaN for a NaN);
//   - the solvers' root counts, the roots (the linear one correctly rounded, the quadratic ones
//     within kRootUlpBound ulps, in ascending order, zeros with the sign of the exact root), and
//     that out-parameters the count does not cover keep a sentinel;
//   - that the hook is called exactly as often as preconditions fail, counted from the arguments:
//     non-finite coefficients, tolerances that are not positive or NaN, a non-finite linear root,
//     two distinct roots that do not come out in increasing order;
//   - that a failed check changes no result: every operation runs without a hook and again with a
//     counting one, and both runs must agree bit for bit; the array overloads and the library's
//     emitted copies of the inline tolerance tests must agree with the plain calls.
// On a violation it prints the group and what went wrong and aborts, so that libFuzzer keeps the
// input.
#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ctb_assertion.h"
#include "reference/quad_reference.h"
#include "support/double_bits.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Quad;

// How close the quadratic roots must lie to the exact ones, in ulps of the exact root (2^-1074
// for subnormal roots). With u = 2^-53, each rounded step adds a relative error of at most u: the
// discriminant carries at most 2u (b^2 - c0 c2 without cancellation, or 4u where the plain
// difference is used next to the cancellation threshold, of which its square root keeps half),
// its square root one more u, the sum q = B + sign(B) sqrt(D) one more, and each root's quotient
// one more: at most 4u in all, and an ulp is at least u relative. (The seed corpus holds an
// equation whose larger root is more than 2 ulps off.)
constexpr double kRootUlpBound = 4.0;
// Groups of four doubles looked at per input.
constexpr std::size_t kMaxGroups = 32;

// Stored in out-parameters before each call, to show which ones an operation wrote: the sentinels
// of tests/support/solver_checks.h, which brings in GoogleTest and so is not included here.
constexpr std::int64_t kUntouchedCount = 12345;
constexpr std::uint64_t kUntouchedRootBits = 0x7FF85EED0BADF00Du;

const double* current_group = nullptr;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "zvmf_fuzzer: %s\n  group:", what);
  for (int i = 0; i < 4; ++i) {
    std::fprintf(stderr, " %a (0x%016llx)", current_group[i],
                 static_cast<unsigned long long>(bits(current_group[i])));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

bool IsNan(double x) { return (bits(x) & 0x7FFFFFFFFFFFFFFFu) > 0x7FF0000000000000u; }
bool IsFinite(double x) { return (bits(x) & 0x7FF0000000000000u) != 0x7FF0000000000000u; }
bool SignBit(double x) { return (bits(x) >> 63) != 0; }
int ExponentField(double x) { return static_cast<int>((bits(x) >> 52) & 0x7FF); }

// Bit for bit, except that any NaN matches any NaN.
bool Same(double computed, double expected) {
  return IsNan(expected) ? IsNan(computed) : bits(computed) == bits(expected);
}

void RequireSame(double computed, double expected, const char* what) {
  if (!Same(computed, expected)) {
    std::fprintf(stderr, "  computed %a, expected %a\n", computed, expected);
    Fail(what);
  }
}

double Rounded(Quad v) { return static_cast<double>(v); }

int failed_checks = 0;
void CountFailedCheck(const char*, int) { ++failed_checks; }

// Runs `operation` without a hook and with the counting one; both runs must give the same bits.
// Returns the checked run's result; `checks` receives its number of failed checks.
template <typename Result, typename Operation>
Result RunWithAndWithoutHook(Operation operation, int& checks) {
  ctb_assertion_handler = nullptr;
  const Result unchecked = operation();
  failed_checks = 0;
  ctb_assertion_handler = &CountFailedCheck;
  const Result checked = operation();
  ctb_assertion_handler = nullptr;
  checks = failed_checks;
  Require(std::memcmp(&unchecked, &checked, sizeof checked) == 0,
          "a failed check changed a result");
  return checked;
}

void RequireChecks(int checks, int expected, const char* what) {
  if (checks != expected) {
    std::fprintf(stderr, "  %d failed checks reported, %d expected\n", checks, expected);
    Fail(what);
  }
}

using ToleranceTest = bool (*)(double, double, double, double);
ToleranceTest exported_dev_le_tol = nullptr;
ToleranceTest exported_err_le_tol = nullptr;

// Classification, logr, signs and the single-argument wrappers, from the encoding of x.
void CheckSingleValue(double x, int scale) {
  const int exponent = ExponentField(x);
  const bool zero = (bits(x) << 1) == 0;
  const bool nan = IsNan(x);
  Require(ZvMfDouble::is_nan(x) == nan, "is_nan");
  Require(ZvMfDouble::is_finite(x) == (exponent != 0x7FF), "is_finite");
  Require(ZvMfDouble::is_inf(x) == (exponent == 0x7FF && !nan), "is_inf");
  Require(ZvMfDouble::is_normal(x) == (exponent != 0 && exponent != 0x7FF), "is_normal");
  Require(ZvMfDouble::is_denormal(x) == (exponent == 0 && !zero), "is_denormal");
  const int logr = exponent == 0 ? -1023 : exponent == 0x7FF ? 1024 : exponent - 1023;
  Require(ZvMfDouble::logr(x) == logr, "logr");

  const double sign = SignBit(x) ? -1.0 : 1.0;
  RequireSame(ZvMfDouble::sgn(x), nan || zero ? 0.0 : sign, "sgn");
  RequireSame(ZvMfDouble::sgn_lhl(x), nan ? 0.0 : zero ? -1.0 : sign, "sgn_lhl");
  RequireSame(ZvMfDouble::sgn_rhl(x), nan ? 0.0 : zero ? 1.0 : sign, "sgn_rhl");
  Require(bits(ZvMfDouble::abs(x)) == (bits(x) & 0x7FFFFFFFFFFFFFFFu), "abs");

  const Quad q = x;
  RequireSame(ZvMfDouble::scalr(x, scale), Rounded(scalbnq(q, scale)), "scalr");
  RequireSame(ZvMfDouble::ceil(x), Rounded(ceilq(q)), "ceil");
  RequireSame(ZvMfDouble::floor(x), Rounded(floorq(q)), "floor");
  RequireSame(ZvMfDouble::sqrt(x), Rounded(sqrtq(q)), "sqrt");
  // Not correctly rounded by the math library; the wrappers must add nothing to it.
  RequireSame(ZvMfDouble::log10(x), std::log10(x), "log10");
}

// Orders doubles as integers, with -0 and +0 equal. Not for NaN.
std::int64_t OrderKey(double x) {
  const std::int64_t magnitude = static_cast<std::int64_t>(bits(x) & 0x7FFFFFFFFFFFFFFFu);
  return SignBit(x) ? -magnitude : magnitude;
}

double ExpectedDevAbs(double a, double b) { return Rounded(fabsq(Quad(a) - Quad(b))); }

// max and min; the deviations, and the relative ones divided by the larger magnitude of a and b
// (NaN when either is NaN) and by |b|.
void CheckPair(double a, double b) {
  const double library_nan = ZvMfDouble::nan();
  Require(bits(library_nan) == kX86DefaultNanBits, "nan() is the processor's default NaN");
  const bool any_nan = IsNan(a) || IsNan(b);
  const double expected_max = any_nan ? library_nan : OrderKey(a) >= OrderKey(b) ? a : b;
  const double expected_min = any_nan ? library_nan : OrderKey(a) <= OrderKey(b) ? a : b;
  Require(bits(ZvMfDouble::max(a, b)) == bits(expected_max), "max");
  Require(bits(ZvMfDouble::min(a, b)) == bits(expected_min), "min");

  const double e = ExpectedDevAbs(a, b);
  RequireSame(ZvMfDouble::dev_abs(a, b), e, "dev_abs");
  const Quad larger_magnitude = any_nan ? Quad(library_nan) : fmaxq(fabsq(a), fabsq(b));
  RequireSame(ZvMfDouble::dev_rel(a, b), Rounded(Quad(e) / larger_magnitude), "dev_rel");
  RequireSame(ZvMfDouble::err_rel(a, b), Rounded(Quad(e) / fabsq(b)), "err_rel");

  RequireSame(ZvMfDouble::mod(a, b), Rounded(fmodq(a, b)), "mod");
  RequireSame(ZvMfDouble::pow(a, b), std::pow(a, b), "pow");
}

struct ToleranceResult {
  std::uint64_t dev;
  std::uint64_t err;
  std::uint64_t exported_dev;
  std::uint64_t exported_err;
};

// Both tests accept when ta >= e or when tr is at least the relative deviation; each of ta > 0 and
// tr > 0 that fails is one hook call per test.
void CheckTolerances(double a, double b, double ta, double tr) {
  int checks = 0;
  const ToleranceResult result = RunWithAndWithoutHook<ToleranceResult>(
      [&] {
        return ToleranceResult{
            ZvMfDouble::dev_le_tol(a, b, ta, tr), ZvMfDouble::err_le_tol(a, b, ta, tr),
            exported_dev_le_tol(a, b, ta, tr), exported_err_le_tol(a, b, ta, tr)};
      },
      checks);
  const Quad e = ExpectedDevAbs(a, b);
  const bool within_absolute = Quad(ta) >= e;
  const double dev_rel = ZvMfDouble::dev_rel(a, b);  // checked bit for bit in CheckPair
  const double err_rel = ZvMfDouble::err_rel(a, b);
  Require(result.dev == (within_absolute || Quad(tr) >= Quad(dev_rel)), "dev_le_tol");
  Require(result.err == (within_absolute || Quad(tr) >= Quad(err_rel)), "err_le_tol");
  Require(result.exported_dev == result.dev, "exported dev_le_tol differs from the inline one");
  Require(result.exported_err == result.err, "exported err_le_tol differs from the inline one");
  const int bad_tolerances = !(Quad(ta) > 0) + !(Quad(tr) > 0);
  RequireChecks(checks, 4 * bad_tolerances, "tolerance checks");
}

struct LinearResult {
  std::int64_t n;
  std::uint64_t x;
};

LinearResult SolveLinear(const double* c, bool array_overload) {
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedRootBits);
  if (array_overload) {
    ZvMfLinearEquation::solve(c, n, x);
  } else {
    ZvMfLinearEquation::solve(c[0], c[1], n, x);
  }
  return {n, bits(x)};
}

// What the linear solver must give for c0 + c1 x = 0: the count by comparisons of the
// coefficients, the root -(c0 / c1) rounded once (from the reference for finite coefficients), and
// the failed checks: one per non-finite coefficient and one for a non-finite root.
struct LinearExpectation {
  int n;
  double root;
  int checks;
};

LinearExpectation ExpectLinear(double c0, double c1) {
  LinearExpectation expected;
  if (IsFinite(c0) && IsFinite(c1)) {
    const zvmf_test::LinearReference reference = zvmf_test::SolveLinearReference(c0, c1);
    expected.n = reference.count;
    expected.root = reference.root.rounded;
  } else {
    expected.n = Quad(c1) == 0 ? (Quad(c0) == 0 ? -1 : 0) : 1;
    expected.root = Rounded(-(Quad(c0) / Quad(c1)));
  }
  expected.checks = !IsFinite(c0) + !IsFinite(c1) + (expected.n == 1 && !IsFinite(expected.root));
  return expected;
}

void CheckLinear(const double* c) {
  int checks = 0;
  const LinearResult result =
      RunWithAndWithoutHook<LinearResult>([&] { return SolveLinear(c, false); }, checks);
  int array_checks = 0;
  const LinearResult array_result =
      RunWithAndWithoutHook<LinearResult>([&] { return SolveLinear(c, true); }, array_checks);
  Require(std::memcmp(&result, &array_result, sizeof result) == 0 && checks == array_checks,
          "the linear array overload differs");

  const LinearExpectation expected = ExpectLinear(c[0], c[1]);
  Require(result.n == expected.n, "linear root count");
  if (expected.n == 1) {
    RequireSame(from_bits(result.x), expected.root, "linear root");
  } else {
    Require(result.x == kUntouchedRootBits, "linear root written without a root");
  }
  RequireChecks(checks, expected.checks, "linear checks");
}

struct QuadraticResult {
  std::int64_t n;
  std::uint64_t x1;
  std::uint64_t x2;
};

enum class Roots { kSeparate, kArray, kShared };

QuadraticResult SolveQuadratic(const double* c, Roots roots) {
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedRootBits);
  double x2 = from_bits(kUntouchedRootBits);
  switch (roots) {
    case Roots::kSeparate:
      ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
      break;
    case Roots::kArray:
      ZvMfQuadraticEquation::solve(c, n, x1, x2);
      break;
    case Roots::kShared:
      ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x1);
      break;
  }
  return {n, bits(x1), bits(x2)};
}

void RequireQuadraticRoot(double computed, const zvmf_test::ReferenceRoot& root, const char* what) {
  const double error = zvmf_test::UlpError(computed, root);
  if (!(error <= kRootUlpBound) ||
      (computed == 0.0 && SignBit(computed) != SignBit(root.rounded))) {
    std::fprintf(stderr, "  root %a, reference %a, error %g ulp\n", computed, root.rounded, error);
    Fail(what);
  }
}

// c0 + c1 x + c2 x^2 = 0, solved with separate roots, through the array overload and with both
// roots in one variable.
void CheckQuadratic(const double* c) {
  int checks = 0;
  int array_checks = 0;
  int shared_checks = 0;
  const QuadraticResult result = RunWithAndWithoutHook<QuadraticResult>(
      [&] { return SolveQuadratic(c, Roots::kSeparate); }, checks);
  const QuadraticResult array_result = RunWithAndWithoutHook<QuadraticResult>(
      [&] { return SolveQuadratic(c, Roots::kArray); }, array_checks);
  const QuadraticResult shared = RunWithAndWithoutHook<QuadraticResult>(
      [&] { return SolveQuadratic(c, Roots::kShared); }, shared_checks);
  Require(std::memcmp(&result, &array_result, sizeof result) == 0 && checks == array_checks,
          "the quadratic array overload differs");
  const double x1 = from_bits(result.x1);
  const double x2 = from_bits(result.x2);
  const bool untouched = result.x1 == kUntouchedRootBits && result.x2 == kUntouchedRootBits;

  const int non_finite = !IsFinite(c[0]) + !IsFinite(c[1]) + !IsFinite(c[2]);
  // Whether the solver stored two distinct roots, after which it checks x2 > x1.
  bool distinct;
  if (Quad(c[2]) == 0) {
    // The linear solver answers, after the quadratic solver's own finiteness checks.
    const LinearExpectation linear = ExpectLinear(c[0], c[1]);
    Require(result.n == linear.n, "quadratic root count, linear case");
    if (linear.n == 1) RequireSame(x1, linear.root, "quadratic root, linear case");
    Require(result.x2 == kUntouchedRootBits, "x2 written in the linear case");
    if (linear.n != 1) Require(untouched, "root written without a root, linear case");
    RequireChecks(checks, non_finite + linear.checks, "quadratic checks, linear case");
    distinct = false;
  } else if (non_finite == 0) {
    const zvmf_test::QuadraticReference reference =
        zvmf_test::SolveQuadraticReference(c[0], c[1], c[2]);
    Require(result.n == reference.count, "quadratic root count");
    if (reference.count == 2) {
      RequireQuadraticRoot(x1, reference.x1, "smaller quadratic root");
      RequireQuadraticRoot(x2, reference.x2, "larger quadratic root");
      Require(x1 <= x2, "quadratic roots out of order");
    } else {
      Require(untouched, "root written without a root");
    }
    distinct = reference.distinct;
    RequireChecks(checks, distinct && !(x2 > x1), "quadratic checks");
  } else {
    // Its finiteness checks, then the discriminant's for the same three values. A NaN makes the
    // discriminant NaN, and so no root; an infinity makes it infinite or NaN, never zero, so that
    // two stored roots are always two distinct ones.
    const bool any_nan = IsNan(c[0]) || IsNan(c[1]) || IsNan(c[2]);
    Require(any_nan ? result.n == 0 : result.n == 0 || result.n == 2,
            "quadratic root count, non-finite coefficients");
    if (result.n == 0) Require(untouched, "root written without a root, non-finite coefficients");
    distinct = result.n == 2;
    RequireChecks(checks, 2 * non_finite + (distinct && !(x2 > x1)),
                  "quadratic checks, non-finite coefficients");
  }

  // One variable for both roots keeps the root stored last and always fails the order check.
  Require(shared.n == result.n, "quadratic root count, shared root");
  Require(shared.x2 == kUntouchedRootBits, "shared root: the second variable was written");
  const std::uint64_t stored_last = result.n == 2 ? result.x2 : result.x1;
  RequireSame(from_bits(shared.x1), from_bits(stored_last), "shared root");
  RequireChecks(shared_checks, checks - (distinct && !(x2 > x1)) + distinct,
                "quadratic checks, shared root");
}

void CheckGroup(const double* v) {
  current_group = v;
  for (int i = 0; i < 4; ++i) {
    // Scale exponents from -2100 to 2100, from the low bits of the next value.
    const int scale = static_cast<int>(bits(v[(i + 1) % 4]) % 4201) - 2100;
    CheckSingleValue(v[i], scale);
  }
  CheckPair(v[0], v[1]);
  CheckPair(v[1], v[0]);
  CheckPair(v[2], v[3]);
  CheckTolerances(v[0], v[1], v[2], v[3]);
  CheckTolerances(v[2], v[3], v[0], v[1]);
  CheckLinear(&v[0]);
  CheckLinear(&v[2]);
  CheckQuadratic(&v[0]);
  CheckQuadratic(&v[1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  void* library = dlopen("libZORVzvmf.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (library != nullptr) {
    exported_dev_le_tol =
        reinterpret_cast<ToleranceTest>(dlsym(library, "_ZN10ZvMfDouble10dev_le_tolEdddd"));
    exported_err_le_tol =
        reinterpret_cast<ToleranceTest>(dlsym(library, "_ZN10ZvMfDouble10err_le_tolEdddd"));
  }
  if (exported_dev_le_tol == nullptr || exported_err_le_tol == nullptr) {
    const char* error = dlerror();
    std::fprintf(stderr, "zvmf_fuzzer: the library's tolerance tests are not found: %s\n",
                 error != nullptr ? error : "no error text");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t group = 0; group < kMaxGroups && group * 32 < size; ++group) {
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    const std::size_t offset = group * 32;
    std::memcpy(v, data + offset, size - offset < 32 ? size - offset : 32);
    CheckGroup(v);
  }
  return 0;
}

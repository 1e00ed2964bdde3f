// libFuzzer target: raw bytes read as little-endian doubles, four at a time (a short last group is
// padded with +0.0), go into every public operation that takes doubles. Each result is checked
// against an expectation derived independently of the library: from the bits of the arguments, from
// quad-precision arithmetic (whose rounding to double is correct for +, -, *, / and sqrt, since
// 113 >= 2 * 53 + 2), and from the quad reference solvers. It checks
//   - classification, logr, signs, abs, scalr, ceil, floor, sqrt, mod, max, min, the deviations
//     and both tolerance tests, bit for bit (any NaN for a NaN);
//   - the solvers' root counts, the roots (the linear one correctly rounded, the quadratic ones by
//     the contract of tests/support/solver_contract.h: within kQuadraticRootUlpBound ulps, in
//     ascending order, zeros with the sign of the exact root), and that out-parameters the count
//     does not cover keep a sentinel (the seed corpus holds an equation whose larger root is more
//     than 2 ulps off);
//   - that the hook is called exactly as often as preconditions fail, counted from the arguments:
//     non-finite coefficients, tolerances that are not positive or NaN, a non-finite linear root,
//     two distinct roots that do not come out in increasing order;
//   - that a failed check changes no result: every operation runs without a hook and again with a
//     counting one, and both runs must agree bit for bit; the array overloads and the library's
//     emitted copies of the inline tolerance tests must agree with the plain calls.
//   - that solve_batch gives what solve gives, element by element and bit for bit, on the group's
//     coefficients taken in eight orders and signs, one block of the widest batch version;
//   - with ZVMF_FUZZ_FLUSH=1 in the environment, the quadratic solvers also while the thread
//     flushes subnormals (MXCSR FTZ, DAZ and both): for normal or zero coefficients whose exact
//     roots lie within [2^-1000, 2^1000] in magnitude, or that have none, the exact count and roots
//     within kQuadraticRootUlpBound ulps; for tame ones (within [2^-250, 2^250], c0 and c1 may be
//     zero) the bits of the unflushed call; and the batch solver equal to the scalar one.
// On a violation it prints the group and what went wrong and aborts, so that libFuzzer keeps the
// input.
#include <dlfcn.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctb_assertion.h"
#include "reference/quad_reference.h"
#include "support/double_bits.h"
#include "support/exported_symbols.h"
#include "support/hooks.h"
#include "support/sentinels.h"
#include "support/solver_contract.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Quad;

// Groups of four doubles looked at per input.
constexpr std::size_t kMaxGroups = 32;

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
  const ScopedHook no_hook(nullptr);
  const Result unchecked = operation();
  failed_checks = 0;
  Result checked;
  {
    const ScopedHook counting_hook(&CountFailedCheck);
    checked = operation();
  }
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

  const Quad q = Quad(x);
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
  Require(bits(library_nan) == kDefaultNanBits, "nan() is the processor's default NaN");
  const bool any_nan = IsNan(a) || IsNan(b);
  const double expected_max = any_nan ? library_nan : OrderKey(a) >= OrderKey(b) ? a : b;
  const double expected_min = any_nan ? library_nan : OrderKey(a) <= OrderKey(b) ? a : b;
  Require(bits(ZvMfDouble::max(a, b)) == bits(expected_max), "max");
  Require(bits(ZvMfDouble::min(a, b)) == bits(expected_min), "min");

  const double e = ExpectedDevAbs(a, b);
  RequireSame(ZvMfDouble::dev_abs(a, b), e, "dev_abs");
  const Quad larger_magnitude = any_nan ? Quad(library_nan) : fmaxq(fabsq(Quad(a)), fabsq(Quad(b)));
  RequireSame(ZvMfDouble::dev_rel(a, b), Rounded(Quad(e) / larger_magnitude), "dev_rel");
  RequireSame(ZvMfDouble::err_rel(a, b), Rounded(Quad(e) / fabsq(Quad(b))), "err_rel");

  RequireSame(ZvMfDouble::mod(a, b), Rounded(fmodq(Quad(a), Quad(b))), "mod");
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
  const Quad e = Quad(ExpectedDevAbs(a, b));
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
  double x = from_bits(kUntouchedBits);
  if (array_overload) {
    ZvMfLinearEquation::solve(c, n, x);
  } else {
    ZvMfLinearEquation::solve(c[0], c[1], n, x);
  }
  return {n, bits(x)};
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

  const zvmf_test::LinearExpectation expected = zvmf_test::ExpectedLinear(c[0], c[1]);
  Require(result.n == expected.n, "linear root count");
  if (expected.n == 1) {
    RequireSame(from_bits(result.x), expected.root, "linear root");
  } else {
    Require(result.x == kUntouchedBits, "linear root written without a root");
  }
  RequireChecks(checks, expected.failed_checks, "linear checks");
}

struct QuadraticResult {
  std::int64_t n;
  std::uint64_t x1;
  std::uint64_t x2;
};

enum class Roots { kSeparate, kArray, kShared };

QuadraticResult SolveQuadratic(const double* c, Roots roots) {
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedBits);
  double x2 = from_bits(kUntouchedBits);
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

  const zvmf_test::QuadraticOutcome outcome{static_cast<int>(result.n), x1, x2, checks};
  const zvmf_test::QuadraticVerdict verdict = zvmf_test::CheckQuadraticContract(
      c[0], c[1], c[2], outcome, zvmf_test::kQuadraticRootUlpBound);
  if (!verdict.violations.empty()) {
    std::fprintf(stderr, "  n = %d, x1 = %a, x2 = %a\n", outcome.n, x1, x2);
    for (const std::string& violation : verdict.violations) {
      std::fprintf(stderr, "  %s\n", violation.c_str());
    }
    Fail("quadratic solver");
  }
  const bool distinct = verdict.distinct;

  // One variable for both roots keeps the root stored last and always fails the order check.
  Require(shared.n == result.n, "quadratic root count, shared root");
  Require(shared.x2 == kUntouchedBits, "shared root: the second variable was written");
  const std::uint64_t stored_last = result.n == 2 ? result.x2 : result.x1;
  RequireSame(from_bits(shared.x1), from_bits(stored_last), "shared root");
  RequireChecks(shared_checks, checks - (distinct && !(x2 > x1)) + distinct,
                "quadratic checks, shared root");
}

// Eight equations from the group's values: c = (v0, v1, v2), (v1, v2, v3), (v2, v3, v0) and
// (v3, v0, v1), each also with c1 negated.
struct BatchEquations {
  double c0[8], c1[8], c2[8];
};

BatchEquations GroupEquations(const double* v) {
  BatchEquations equations;
  for (int i = 0; i < 8; ++i) {
    const int first = i % 4;
    equations.c0[i] = v[first];
    equations.c1[i] = i < 4 ? v[(first + 1) % 4] : -v[(first + 1) % 4];
    equations.c2[i] = v[(first + 2) % 4];
  }
  return equations;
}

// solve_batch against solve on the group's equations, in the thread's current floating-point mode.
void CheckBatch(const double* v) {
  const BatchEquations e = GroupEquations(v);
  int n[8];
  double x1[8], x2[8];
  for (int i = 0; i < 8; ++i) {
    n[i] = kUntouchedCount;
    x1[i] = x2[i] = from_bits(kUntouchedBits);
  }
  ZvMfQuadraticEquation::solve_batch(8, e.c0, e.c1, e.c2, n, x1, x2);
  for (int i = 0; i < 8; ++i) {
    int expected_n = kUntouchedCount;
    double expected_x1 = from_bits(kUntouchedBits), expected_x2 = expected_x1;
    ZvMfQuadraticEquation::solve(e.c0[i], e.c1[i], e.c2[i], expected_n, expected_x1, expected_x2);
    if (n[i] != expected_n || bits(x1[i]) != bits(expected_x1) ||
        bits(x2[i]) != bits(expected_x2)) {
      std::fprintf(stderr, "  equation %a %a %a: batch n = %d, %a, %a; solve n = %d, %a, %a\n",
                   e.c0[i], e.c1[i], e.c2[i], n[i], x1[i], x2[i], expected_n, expected_x1,
                   expected_x2);
      Fail("the batch solver differs from solve");
    }
  }
}

bool flush_mode = false;

constexpr unsigned kFlushModes[] = {1u << 15, 1u << 6, (1u << 15) | (1u << 6)};  // FTZ, DAZ, both

bool NormalOrZero(double x) { return x == 0.0 || ZvMfDouble::is_normal(x); }

bool Tame(double x, bool zero_allowed) {
  const double m = std::fabs(x);
  return (m >= 0x1p-250 && m <= 0x1p250) || (zero_allowed && m == 0.0);
}

// The quadratic solver while the thread flushes subnormals, against the unflushed call and the
// quad reference.
void CheckQuadraticFlushed(const double* c) {
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedBits), x2 = x1;
  ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
  const bool tame = Tame(c[0], true) && Tame(c[1], true) && Tame(c[2], false);
  const bool normal = NormalOrZero(c[0]) && NormalOrZero(c[1]) && NormalOrZero(c[2]) && c[2] != 0;
  // The reference takes finite coefficients only.
  const zvmf_test::QuadraticReference reference =
      normal ? zvmf_test::SolveQuadraticReference(c[0], c[1], c[2])
             : zvmf_test::QuadraticReference{};
  bool in_range = reference.count == 0;
  if (reference.count == 2) {
    in_range = true;
    for (const Quad root : {reference.x1.value, reference.x2.value}) {
      in_range = in_range && fabsq(root) >= scalbnq(1, -1000) && fabsq(root) <= scalbnq(1, 1000);
    }
  }
  const unsigned saved = _mm_getcsr();
  for (const unsigned mode : kFlushModes) {
    int flushed_n = kUntouchedCount;
    double flushed_x1 = from_bits(kUntouchedBits), flushed_x2 = flushed_x1;
    _mm_setcsr(saved | mode);
    ZvMfQuadraticEquation::solve(c[0], c[1], c[2], flushed_n, flushed_x1, flushed_x2);
    _mm_setcsr(saved);
    if (tame) {
      Require(flushed_n == n && bits(flushed_x1) == bits(x1) && bits(flushed_x2) == bits(x2),
              "flushing changed the result of tame coefficients");
    }
    if (normal && in_range) {
      Require(flushed_n == reference.count, "root count while flushing");
      if (reference.count == 2) {
        Require(
            zvmf_test::UlpError(flushed_x1, reference.x1) <= zvmf_test::kQuadraticRootUlpBound &&
                zvmf_test::UlpError(flushed_x2, reference.x2) <= zvmf_test::kQuadraticRootUlpBound,
            "root beyond the ulp bound while flushing");
      }
    }
  }
}

void CheckFlushed(const double* v) {
  CheckQuadraticFlushed(&v[0]);
  CheckQuadraticFlushed(&v[1]);
  const unsigned saved = _mm_getcsr();
  for (const unsigned mode : kFlushModes) {
    _mm_setcsr(saved | mode);
    CheckBatch(v);
    _mm_setcsr(saved);
  }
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
  CheckBatch(v);
  if (flush_mode) CheckFlushed(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* flush = std::getenv("ZVMF_FUZZ_FLUSH");
  flush_mode = flush != nullptr && std::strcmp(flush, "1") == 0;
  void* library = dlopen("libZORVzvmf.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (library != nullptr) {
    exported_dev_le_tol =
        reinterpret_cast<ToleranceTest>(dlsym(library, zvmf_test::kDevLeTolSymbol.mangled));
    exported_err_le_tol =
        reinterpret_cast<ToleranceTest>(dlsym(library, zvmf_test::kErrLeTolSymbol.mangled));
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

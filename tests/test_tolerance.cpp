// Deviation measures and tolerance tests of ZvMfDouble: dev_abs, dev_rel, err_rel, dev_le_tol and
// err_le_tol.
//
// The tolerance tests are checked twice over: as the inline definitions from zvmf_double_i.h,
// compiled into this program, and as the copies exported from libZORVzvmf.so, looked up with dlsym
// under their mangled names.
//
// Expected results come from hand-derived tables and from a quad (binary128) reference: the
// difference of two doubles whose exponents lie close together is exact in quad, and so is the
// larger of two magnitudes, so every quantity the library rounds can be decided exactly or nearly
// so.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ctb_assertion.h"
#include "reference/quad.h"
#include "support/double_bits.h"
#include "support/exported_symbols.h"
#include "support/hooks.h"
#include "support/seeded_random.h"
#include "zvmf_double.h"

namespace {

using zvmf_test::Quad;
using zvmf_test::Random;
using ToleranceTest = bool (*)(double a, double b, double ta, double tr);

constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

std::string Hex(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

std::string DescribeArguments(double a, double b, double ta, double tr) {
  return "a=" + Hex(a) + " b=" + Hex(b) + " ta=" + Hex(ta) + " tr=" + Hex(tr);
}

// Equal bit for bit, so that the sign of a zero counts; any NaN matches any NaN, since the measures
// promise a NaN but not which one.
::testing::AssertionResult SameDouble(double expected, double actual) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (bits(expected) == bits(actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << Hex(expected) << ", got " << Hex(actual);
}

// The double nearest to numerator / divisor, as IEEE 754 division rounds it. The quotient is taken
// in quad and then rounded to double; with 113 >= 2 * 53 + 2 significand bits the double rounding
// gives the correctly rounded result.
double RoundedQuotient(double numerator, double divisor) {
  return static_cast<double>(static_cast<Quad>(numerator) / static_cast<Quad>(divisor));
}

// |a - b| in quad: exact whenever the exponents of a and b differ by less than 60, which holds for
// every finite pair used here.
Quad ExactDeviation(double a, double b) {
  return fabsq(static_cast<Quad>(a) - static_cast<Quad>(b));
}

// The two families: the deviation measure divides by the larger magnitude, the error measure by the
// magnitude of the reference b.
enum class Family { kDeviation, kError };

const char* FamilyName(Family family) {
  return family == Family::kDeviation ? "dev_le_tol" : "err_le_tol";
}

Quad ExactDivisor(Family family, double a, double b) {
  const Quad magnitude_b = fabsq(static_cast<Quad>(b));
  if (family == Family::kError) return magnitude_b;
  return fmaxq(fabsq(static_cast<Quad>(a)), magnitude_b);
}

// Where the tests come from: the inline definitions compiled here, or the library's exported
// copies.
struct Implementation {
  const char* name;
  ToleranceTest dev_le_tol;
  ToleranceTest err_le_tol;

  ToleranceTest Of(Family family) const {
    return family == Family::kDeviation ? dev_le_tol : err_le_tol;
  }
};

// Flattened so that optimised builds inline the header's definitions here, as into any caller.
[[gnu::flatten]] bool InlineDevLeTol(double a, double b, double ta, double tr) {
  return ZvMfDouble::dev_le_tol(a, b, ta, tr);
}

[[gnu::flatten]] bool InlineErrLeTol(double a, double b, double ta, double tr) {
  return ZvMfDouble::err_le_tol(a, b, ta, tr);
}

constexpr const char* kExportedDevLeTol = zvmf_test::kDevLeTolSymbol.mangled;
constexpr const char* kExportedErrLeTol = zvmf_test::kErrLeTolSymbol.mangled;

// The path under which libZORVzvmf.so was loaded, or an empty string.
std::string LoadedLibraryPath() {
  std::string path;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string name = info->dlpi_name;
        if (name.find("libZORVzvmf.so") == std::string::npos) return 0;
        *static_cast<std::string*>(found) = name;
        return 1;
      },
      &path);
  return path;
}

[[noreturn]] void StopWithMessage(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

// The exported copy in the library's own scope. RTLD_DEFAULT would search the program first, and a
// program compiled without optimisation emits its own copies of the inline functions, which then
// shadow the library's. Every test here needs the exported copies, so a missing one stops the
// program.
ToleranceTest LookUpExported(const char* mangled_name) {
  static void* const library = dlopen(LoadedLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) StopWithMessage("libZORVzvmf.so is not loaded");
  void* symbol = dlsym(library, mangled_name);
  if (symbol == nullptr) StopWithMessage(std::string("libZORVzvmf.so exports no ") + mangled_name);
  return reinterpret_cast<ToleranceTest>(symbol);
}

const Implementation& InlineImplementation() {
  static const Implementation implementation = {"inline", &InlineDevLeTol, &InlineErrLeTol};
  return implementation;
}

const Implementation& ExportedImplementation() {
  static const Implementation implementation = {"exported", LookUpExported(kExportedDevLeTol),
                                                LookUpExported(kExportedErrLeTol)};
  return implementation;
}

std::vector<Implementation> Implementations() {
  return {InlineImplementation(), ExportedImplementation()};
}

// The file the tolerance checks report to the hook, relative to the source root, from the inline
// definitions compiled here and from the library's copies alike.
constexpr const char* kToleranceSource = "interfaces/zvmf_double_i.h";

// ---------------------------------------------------------------------------------------------
// The measures.

struct MeasureCase {
  const char* what;
  double a, b;
  double dev_abs, dev_rel, err_rel;
};

const MeasureCase kMeasureCases[] = {
    {"larger second", 1.0, 2.0, 1.0, 0.5, 0.5},
    {"larger first", 2.0, 1.0, 1.0, 0.5, 1.0},
    {"negative pair", -1.5, -1.0, 0.5, RoundedQuotient(0.5, 1.5), 0.5},
    {"opposite signs", -3.0, 1.0, 4.0, RoundedQuotient(4.0, 3.0), 4.0},
    {"one ulp above one", 1.0, 1.0 + 0x1p-52, 0x1p-52, RoundedQuotient(0x1p-52, 1.0 + 0x1p-52),
     RoundedQuotient(0x1p-52, 1.0 + 0x1p-52)},
    {"equal values give +0", -7.25, -7.25, 0.0, 0.0, 0.0},
    {"equal zeros", 0.0, 0.0, 0.0, kNaN, kNaN},
    {"zeros of opposite sign give +0", -0.0, 0.0, 0.0, kNaN, kNaN},
    {"zero reference", 1.0, 0.0, 1.0, 1.0, kInf},
    {"zero first argument", 0.0, -1.0, 1.0, 1.0, 1.0},
    {"smallest subnormals", kMinSubnormal, -kMinSubnormal, 2 * kMinSubnormal, 2.0, 2.0},
    {"overflowing difference", 1e308, -1e308, kInf, kInf, kInf},
    {"equal infinities", kInf, kInf, kNaN, kNaN, kNaN},
    {"equal negative infinities", -kInf, -kInf, kNaN, kNaN, kNaN},
    {"opposite infinities", kInf, -kInf, kInf, kNaN, kNaN},
    {"infinite first argument", -kInf, 1.0, kInf, kNaN, kInf},
    {"infinite reference", 1.0, kInf, kInf, kNaN, kNaN},
    {"NaN first", kNaN, 1.0, kNaN, kNaN, kNaN},
    {"NaN second", 1.0, kNaN, kNaN, kNaN, kNaN},
    {"NaN both", kNaN, -kNaN, kNaN, kNaN, kNaN},
    {"NaN against a zero reference", kNaN, 0.0, kNaN, kNaN, kNaN},
    {"zero and an infinity", 0.0, kInf, kInf, kNaN, kNaN},
};

TEST(DeviationMeasures, MatchTheTable) {
  for (const MeasureCase& c : kMeasureCases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SameDouble(c.dev_abs, ZvMfDouble::dev_abs(c.a, c.b)));
    EXPECT_TRUE(SameDouble(c.dev_rel, ZvMfDouble::dev_rel(c.a, c.b)));
    EXPECT_TRUE(SameDouble(c.err_rel, ZvMfDouble::err_rel(c.a, c.b)));
  }
}

// The error measure is not symmetric: the rows "larger second" and "larger first" differ in it.
TEST(DeviationMeasures, DeviationMeasuresAreSymmetric) {
  for (const MeasureCase& c : kMeasureCases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SameDouble(c.dev_abs, ZvMfDouble::dev_abs(c.b, c.a)));
    EXPECT_TRUE(SameDouble(c.dev_rel, ZvMfDouble::dev_rel(c.b, c.a)));
  }
}

// ---------------------------------------------------------------------------------------------
// The tolerance tests on hand-derived cases.

struct ToleranceCase {
  const char* what;
  double a, b, ta, tr;
  bool dev_le_tol, err_le_tol;
};

const ToleranceCase kToleranceCases[] = {
    // Equal zeros pass the absolute test for every positive (and a zero) tolerance.
    {"equal zeros, tiny ta", 0.0, 0.0, kMinSubnormal, 1e-300, true, true},
    {"equal zeros, large ta", 0.0, 0.0, 1e300, 0.5, true, true},
    {"zeros of opposite sign", -0.0, 0.0, 1e-9, 1e-9, true, true},
    {"equal zeros, zero tolerances", 0.0, 0.0, 0.0, 0.0, true, true},
    {"equal values, zero tolerances", 3.0, 3.0, 0.0, 0.0, true, true},

    // The relative test decides when the absolute one fails.
    {"1 + 1e-12 within 1e-9 relative", 1.0, 1.0 + 1e-12, 1e-15, 1e-9, true, true},
    {"1 + 1e-12 not within 1e-13 relative", 1.0, 1.0 + 1e-12, 1e-15, 1e-13, false, false},
    {"relative measure 1 against zero", 0.0, 1e-20, 1e-30, 0.5, false, false},
    {"zero reference: error measure +inf", 1e-20, 0.0, 1e-30, 0.5, false, false},
    {"zero reference, tr 2: only dev passes", 1e-20, 0.0, 1e-30, 2.0, true, false},
    {"nonzero reference, tr 2: both pass", 0.0, 1e-20, 1e-30, 2.0, true, true},
    {"error measure 1/3 against the reference 1.5", 1.0, 1.5, 1e-9, 0.4, true, true},
    {"error measure 1/2 against the reference 1", 1.5, 1.0, 1e-9, 0.4, true, false},
    {"subnormal pair, measure 2", kMinSubnormal, -kMinSubnormal, kMinSubnormal, 1.0, false, false},
    {"subnormal pair, tr 2", kMinSubnormal, -kMinSubnormal, kMinSubnormal, 2.0, true, true},
    {"subnormal pair, ta covers", kMinSubnormal, -kMinSubnormal, 2 * kMinSubnormal, 0.0, true,
     true},

    // Both comparisons are inclusive: a tolerance equal to the measure passes, the next smaller
    // double does not.
    {"absolute tie", 1.0, 1.5, 0.5, 1e-9, true, true},
    {"just below the absolute tie", 1.0, 1.5, std::nextafter(0.5, 0.0), 1e-9, false, false},
    {"relative tie 1/2, larger first", 2.0, 1.0, 1e-9, 0.5, true, false},
    {"relative tie 1/2, larger second", 1.0, 2.0, 1e-9, 0.5, true, true},
    {"just below relative 1/2", 1.0, 2.0, 1e-9, std::nextafter(0.5, 0.0), false, false},
    {"error tie 1", 2.0, 1.0, 1e-9, 1.0, true, true},
    {"just below error 1", 2.0, 1.0, 1e-9, std::nextafter(1.0, 0.0), true, false},

    // A NaN argument fails both comparisons, whatever the tolerances.
    {"NaN first", kNaN, 1.0, 1.0, 1.0, false, false},
    {"NaN second", 1.0, kNaN, 1.0, 1.0, false, false},
    {"NaN both", kNaN, kNaN, 1.0, 1.0, false, false},
    {"NaN first, infinite tolerances", kNaN, 0.0, kInf, kInf, false, false},
    {"NaN second, infinite tolerances", 0.0, kNaN, kInf, kInf, false, false},

    // A NaN tolerance fails only its own comparison.
    {"NaN ta, relative passes", 1.0, 1.1, kNaN, 0.2, true, true},
    {"NaN tr, absolute passes", 1.0, 1.1, 0.2, kNaN, true, true},
    {"NaN ta, relative fails", 1.0, 1.1, kNaN, 0.01, false, false},
    {"NaN tr, absolute fails", 1.0, 1.1, 0.01, kNaN, false, false},
    {"NaN tolerances, equal values", 1.0, 1.0, kNaN, kNaN, false, false},

    // Infinities: equal ones differ by NaN, opposite ones by +inf.
    {"equal infinities", kInf, kInf, 1.0, 1.0, false, false},
    {"equal negative infinities", -kInf, -kInf, 1.0, 1.0, false, false},
    {"equal infinities, infinite tolerances", kInf, kInf, kInf, kInf, false, false},
    {"opposite infinities, infinite ta", kInf, -kInf, kInf, 0.5, true, true},
    {"opposite infinities, finite ta", kInf, -kInf, 1e308, kInf, false, false},
    {"infinite first argument", kInf, 1.0, 1.0, kInf, false, true},
    {"infinite reference", 1.0, kInf, 1.0, kInf, false, false},
    {"overflowing difference", 1e308, -1e308, 1e308, 1e300, false, false},
    {"overflowing difference, infinite ta", 1e308, -1e308, kInf, 0.0, true, true},

    // Against a zero reference the error measure is +inf, which an infinite tr accepts; a zero
    // or NaN a gives NaN, which nothing accepts.
    {"zero reference, infinite tr", 1.0, 0.0, 0.5, kInf, true, true},
    {"zero reference, infinite a and tr", kInf, 0.0, 1.0, kInf, false, true},
    {"zero reference, zero a, infinite tr", 0.0, 0.0, -1.0, kInf, false, false},
    {"zero reference, NaN a, infinite tr", kNaN, 0.0, 1.0, kInf, false, false},

    // Broken tolerances change no result (the checks are covered below).
    {"negative ta, equal zeros: 0/0 fails", 0.0, 0.0, -1.0, 0.5, false, false},
    {"negative ta, equal nonzeros: relative 0", 2.0, 2.0, -1.0, 0.5, true, true},
    {"negative ta and tr", 2.0, 2.0, -1.0, -1.0, false, false},
    {"negative tr, absolute passes", 1.0, 1.25, 0.5, -1.0, true, true},
};

TEST(ToleranceTests, MatchTheTable) {
  for (const Implementation& implementation : Implementations()) {
    for (const ToleranceCase& c : kToleranceCases) {
      SCOPED_TRACE(std::string(implementation.name) + ": " + c.what);
      EXPECT_EQ(implementation.dev_le_tol(c.a, c.b, c.ta, c.tr), c.dev_le_tol);
      EXPECT_EQ(implementation.err_le_tol(c.a, c.b, c.ta, c.tr), c.err_le_tol);
    }
  }
}

TEST(ToleranceTests, DeviationTestIsSymmetric) {
  for (const Implementation& implementation : Implementations()) {
    for (const ToleranceCase& c : kToleranceCases) {
      SCOPED_TRACE(std::string(implementation.name) + ": " + c.what);
      EXPECT_EQ(implementation.dev_le_tol(c.b, c.a, c.ta, c.tr), c.dev_le_tol);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The exported copies.

TEST(ExportedToleranceTests, AreVisibleToTheProcessAndDefinedInTheLibrary) {
  const std::string library_path = LoadedLibraryPath();
  ASSERT_FALSE(library_path.empty());
  const Implementation& exported = ExportedImplementation();
  for (const ToleranceTest test : {exported.dev_le_tol, exported.err_le_tol}) {
    Dl_info info;
    ASSERT_NE(dladdr(reinterpret_cast<void*>(test), &info), 0);
    EXPECT_EQ(info.dli_fname, library_path);
  }
  for (const char* name : {kExportedDevLeTol, kExportedErrLeTol}) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
}

// ---------------------------------------------------------------------------------------------
// The checks of the tolerances through the assertion hook.

enum class Check { kAbsoluteTolerance, kRelativeTolerance };

struct CheckCase {
  double ta, tr;
  std::vector<Check> failed_checks;
};

const CheckCase kCheckCases[] = {
    {1e-9, 1e-9, {}},
    {kMinSubnormal, kMinSubnormal, {}},
    {kInf, kInf, {}},
    {0.0, 1e-9, {Check::kAbsoluteTolerance}},
    {-0.0, 1e-9, {Check::kAbsoluteTolerance}},
    {-1.0, 1e-9, {Check::kAbsoluteTolerance}},
    {-kInf, 1e-9, {Check::kAbsoluteTolerance}},
    {kNaN, 1e-9, {Check::kAbsoluteTolerance}},
    {1e-9, 0.0, {Check::kRelativeTolerance}},
    {1e-9, -1e-300, {Check::kRelativeTolerance}},
    {1e-9, kNaN, {Check::kRelativeTolerance}},
    {0.0, 0.0, {Check::kAbsoluteTolerance, Check::kRelativeTolerance}},
    {-1.0, kNaN, {Check::kAbsoluteTolerance, Check::kRelativeTolerance}},
    {kNaN, -kInf, {Check::kAbsoluteTolerance, Check::kRelativeTolerance}},
};

// The line of the only check that fails for the given tolerances; every check reports from
// zvmf_double_i.h.
int SoleFailedCheckLine(ToleranceTest test, double ta, double tr) {
  const std::vector<HookCall> sites = FailedCheckSites([&] { test(1.0, 1.5, ta, tr); });
  EXPECT_EQ(sites.size(), 1u);
  if (sites.empty()) return -1;
  EXPECT_EQ(sites[0].file, kToleranceSource);
  return sites[0].line;
}

TEST(ToleranceChecks, ReportEachBrokenToleranceFromTheHeader) {
  const double pairs[][2] = {{1.0, 1.5}, {0.0, 0.0}, {kNaN, 1.0}, {kInf, kInf}};
  for (const Implementation& implementation : Implementations()) {
    for (const Family family : {Family::kDeviation, Family::kError}) {
      SCOPED_TRACE(std::string(implementation.name) + " " + FamilyName(family));
      const ToleranceTest test = implementation.Of(family);
      const int absolute_line = SoleFailedCheckLine(test, 0.0, 1.0);
      const int relative_line = SoleFailedCheckLine(test, 1.0, 0.0);
      EXPECT_NE(absolute_line, relative_line);
      for (const CheckCase& c : kCheckCases) {
        std::vector<int> expected_lines;
        for (const Check check : c.failed_checks) {
          expected_lines.push_back(check == Check::kAbsoluteTolerance ? absolute_line
                                                                      : relative_line);
        }
        for (const auto& pair : pairs) {
          SCOPED_TRACE(DescribeArguments(pair[0], pair[1], c.ta, c.tr));
          const bool unchecked_result = test(pair[0], pair[1], c.ta, c.tr);
          const ScopedHookRecorder hook;
          EXPECT_EQ(test(pair[0], pair[1], c.ta, c.tr), unchecked_result);
          std::vector<int> lines;
          for (const HookCall& call : hook.calls()) {
            lines.push_back(call.line);
            EXPECT_EQ(call.file, kToleranceSource);
          }
          EXPECT_EQ(lines, expected_lines);
        }
      }
    }
  }
}

struct HookedCase {
  const char* what;
  Family family;
  double a, b, ta, tr;
  bool result;
  std::size_t hook_calls;
};

const HookedCase kHookedCases[] = {
    {"zero ta, equal values pass 0 >= 0", Family::kDeviation, 1.0, 1.0, 0.0, 1e-9, true, 1},
    {"zero ta, equal values pass 0 >= 0", Family::kError, 1.0, 1.0, 0.0, 1e-9, true, 1},
    {"negative ta rejects equal zeros", Family::kDeviation, 0.0, 0.0, -1e-9, 0.5, false, 1},
    {"negative ta rejects equal zeros", Family::kError, 0.0, 0.0, -1e-9, 0.5, false, 1},
    {"negative tolerances", Family::kDeviation, 0.0, 0.0, -1.0, -1.0, false, 2},
    {"valid tolerances", Family::kError, 1.0, 1.0 + 1e-12, 1e-15, 1e-9, true, 0},
};

TEST(ToleranceChecks, CarryOnAsIfTheCheckHadPassed) {
  for (const Implementation& implementation : Implementations()) {
    for (const HookedCase& c : kHookedCases) {
      SCOPED_TRACE(std::string(implementation.name) + " " + FamilyName(c.family) + ": " + c.what);
      const ScopedHookRecorder hook;
      EXPECT_EQ(implementation.Of(c.family)(c.a, c.b, c.ta, c.tr), c.result);
      EXPECT_EQ(hook.calls().size(), c.hook_calls);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The one-time generation of the special values runs on the NaN branch of the larger magnitude,
// and nowhere else in these functions. Each call runs in a fresh process (the threadsafe death-test
// style re-executes this program), where nothing has generated the values yet; the library's flag
// is read through its exported symbol.

struct GenerationCase {
  const char* what;
  bool (*call)();  // true when the call gave the expected result
  bool generates;
};

volatile double opaque_nan = kNaN;
volatile double opaque_inf = kInf;

const GenerationCase kGenerationCases[] = {
    {"inline dev_le_tol, NaN first",
     [] { return !InlineImplementation().dev_le_tol(opaque_nan, 1.0, 0.5, 0.5); }, true},
    {"inline dev_le_tol, NaN second",
     [] { return !InlineImplementation().dev_le_tol(1.0, opaque_nan, 0.5, 0.5); }, true},
    {"exported dev_le_tol, NaN first",
     [] { return !ExportedImplementation().dev_le_tol(opaque_nan, 1.0, 0.5, 0.5); }, true},
    {"exported dev_le_tol, NaN second",
     [] { return !ExportedImplementation().dev_le_tol(1.0, opaque_nan, 0.5, 0.5); }, true},
    {"dev_rel, NaN second", [] { return std::isnan(ZvMfDouble::dev_rel(1.0, opaque_nan)); }, true},
    {"inline dev_le_tol, finite pair",
     [] { return !InlineImplementation().dev_le_tol(1.0, 2.0, 0.5, 0.25); }, false},
    {"exported dev_le_tol, finite pair",
     [] { return !ExportedImplementation().dev_le_tol(1.0, 2.0, 0.5, 0.25); }, false},
    {"inline dev_le_tol, equal infinities",
     [] { return !InlineImplementation().dev_le_tol(opaque_inf, opaque_inf, 0.5, 0.5); }, false},
    {"inline dev_le_tol, NaN tolerances",
     [] { return !InlineImplementation().dev_le_tol(1.0, 2.0, opaque_nan, opaque_nan); }, false},
    {"inline err_le_tol, NaN first",
     [] { return !InlineImplementation().err_le_tol(opaque_nan, 1.0, 0.5, 0.5); }, false},
    {"exported err_le_tol, NaN second",
     [] { return !ExportedImplementation().err_le_tol(1.0, opaque_nan, 0.5, 0.5); }, false},
    {"dev_rel, equal infinities",
     [] { return std::isnan(ZvMfDouble::dev_rel(opaque_inf, opaque_inf)); }, false},
    {"dev_abs, NaN", [] { return std::isnan(ZvMfDouble::dev_abs(opaque_nan, 1.0)); }, false},
    {"err_rel, NaN", [] { return std::isnan(ZvMfDouble::err_rel(1.0, opaque_nan)); }, false},
};

constexpr const char* kGenerationFlag = zvmf_test::kInfAndNanAreGeneratedSymbol.mangled;

// Exit codes of the child process.
constexpr int kExitNotGenerated = 0;
constexpr int kExitGenerated = 1;
constexpr int kExitBrokenSetup = 2;

[[noreturn]] void CallAndExitWithGenerationState(bool (*call)()) {
  const bool* generated = static_cast<const bool*>(dlsym(RTLD_DEFAULT, kGenerationFlag));
  if (generated == nullptr) {
    std::fprintf(stderr, "no symbol %s\n", kGenerationFlag);
    std::exit(kExitBrokenSetup);
  }
  if (__atomic_load_n(generated, __ATOMIC_ACQUIRE)) {
    std::fprintf(stderr, "special values generated before the call\n");
    std::exit(kExitBrokenSetup);
  }
  if (!call()) {
    std::fprintf(stderr, "wrong result\n");
    std::exit(kExitBrokenSetup);
  }
  std::exit(__atomic_load_n(generated, __ATOMIC_ACQUIRE) ? kExitGenerated : kExitNotGenerated);
}

TEST(SpecialValueGenerationDeathTest, RunsOnlyOnTheNanBranchOfTheLargerMagnitude) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const GenerationCase& c : kGenerationCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(CallAndExitWithGenerationState(c.call),
                ::testing::ExitedWithCode(c.generates ? kExitGenerated : kExitNotGenerated), "");
  }
}

// ---------------------------------------------------------------------------------------------
// Seeded sweep against the quad reference.

// What exact arithmetic says about `tolerance >= measure`, given how the library rounds.
enum class Verdict { kFalse, kTrue, kTooClose };

// Relative half-width of the band around a boundary inside which the library's rounding of e and of
// e / m (each at most 2^-53 relative) can tip its answer; outside it the exact answer is the
// library's answer.
const Quad kRoundingBand = static_cast<Quad>(0x1p-50);

Verdict Compare(double tolerance, Quad exact_measure, bool library_measure_is_exact) {
  if (!library_measure_is_exact &&
      fabsq(static_cast<Quad>(tolerance) - exact_measure) <= kRoundingBand * exact_measure) {
    return Verdict::kTooClose;
  }
  return static_cast<Quad>(tolerance) >= exact_measure ? Verdict::kTrue : Verdict::kFalse;
}

// The answer of dev_le_tol or err_le_tol for finite a, b and finite non-negative tolerances. The
// absolute comparison is exact whenever the double difference is (always for the near pairs, by
// Sterbenz's lemma); the relative measure is a rounded quotient, so cases inside the rounding band
// of the relative boundary are left undecided.
Verdict ReferenceVerdict(Family family, double a, double b, double ta, double tr) {
  const Quad e = ExactDeviation(a, b);
  const bool double_difference_is_exact = static_cast<Quad>(static_cast<double>(e)) == e;
  const Verdict absolute = Compare(ta, e, double_difference_is_exact);
  if (absolute == Verdict::kTrue) return Verdict::kTrue;
  const Quad divisor = ExactDivisor(family, a, b);
  // A zero divisor with a nonzero e gives +inf, which no finite tr reaches.
  const Verdict relative = divisor == 0 ? Verdict::kFalse : Compare(tr, e / divisor, false);
  if (absolute == Verdict::kTooClose && relative != Verdict::kTrue) return Verdict::kTooClose;
  return relative;
}

struct SweepCase {
  double a, b, ta, tr;
};

constexpr std::uint64_t kSweepSeed = 0x5eed2300u;
constexpr int kNearPairs = 20000;
constexpr int kFarPairs = 5000;

// A random sign and significand with a binary exponent from -1070 to 1000, rounded to a subnormal
// below -1022.
double AnyMagnitude(Random& random) { return static_cast<double>(random.Scaled(-1070, 1000)); }

// Near pairs: b a relative distance 10^-0.5 to 10^-17 from a, across the whole exponent range, with
// tolerances on either side of the measures. Far pairs: independent magnitudes of either sign, some
// of them zero, so that the error measure's divisor can be much smaller than the deviation's.
std::vector<SweepCase> SweepCases() {
  Random random(kSweepSeed);
  std::vector<SweepCase> cases;
  for (int i = 0; i < kNearPairs; ++i) {
    const double a = AnyMagnitude(random);
    const double distance = random.SignedLogUniform(10.0, -17.0, -0.5);
    const double b = a + a * distance;
    const double ta = std::fmax(std::fabs(a) * random.LogUniform(10.0, -18.0, 0.0), kMinSubnormal);
    const double tr = random.LogUniform(10.0, -17.0, 0.0);
    cases.push_back({a, b, ta, tr});
  }
  for (int i = 0; i < kFarPairs; ++i) {
    const double a = random.Int(0, 9) == 0 ? 0.0 : random.Normal(-8, 8);
    const double b = random.Int(0, 9) == 0 ? 0.0 : random.Normal(-8, 8);
    cases.push_back({a, b, random.LogUniform(10.0, -3.0, 3.0), random.LogUniform(10.0, -3.0, 1.0)});
  }
  return cases;
}

TEST(ToleranceSweep, MeasuresAreTheRoundedExactQuantities) {
  for (const SweepCase& c : SweepCases()) {
    SCOPED_TRACE(DescribeArguments(c.a, c.b, c.ta, c.tr));
    const double e = static_cast<double>(ExactDeviation(c.a, c.b));
    EXPECT_TRUE(SameDouble(e, ZvMfDouble::dev_abs(c.a, c.b)));
    EXPECT_TRUE(SameDouble(
        RoundedQuotient(e, static_cast<double>(ExactDivisor(Family::kDeviation, c.a, c.b))),
        ZvMfDouble::dev_rel(c.a, c.b)));
    EXPECT_TRUE(
        SameDouble(RoundedQuotient(e, static_cast<double>(ExactDivisor(Family::kError, c.a, c.b))),
                   ZvMfDouble::err_rel(c.a, c.b)));
  }
}

TEST(ToleranceSweep, AgreesWithTheQuadReference) {
  const std::vector<Implementation> implementations = Implementations();
  int decided_true = 0;
  int decided_false = 0;
  int too_close = 0;
  for (const SweepCase& c : SweepCases()) {
    for (const Family family : {Family::kDeviation, Family::kError}) {
      // Each pair in both orders: the error family's answer may differ between them.
      for (const bool swapped : {false, true}) {
        const double a = swapped ? c.b : c.a;
        const double b = swapped ? c.a : c.b;
        SCOPED_TRACE(std::string(FamilyName(family)) + " " + DescribeArguments(a, b, c.ta, c.tr));
        const bool inline_result = InlineImplementation().Of(family)(a, b, c.ta, c.tr);
        // The exported copy runs the same double arithmetic, so it agrees even where the reference
        // cannot decide.
        EXPECT_EQ(ExportedImplementation().Of(family)(a, b, c.ta, c.tr), inline_result);
        if (family == Family::kDeviation) {
          EXPECT_EQ(InlineImplementation().dev_le_tol(b, a, c.ta, c.tr), inline_result);
        }
        switch (ReferenceVerdict(family, a, b, c.ta, c.tr)) {
          case Verdict::kTrue:
            ++decided_true;
            EXPECT_TRUE(inline_result);
            break;
          case Verdict::kFalse:
            ++decided_false;
            EXPECT_FALSE(inline_result);
            break;
          case Verdict::kTooClose:
            ++too_close;
            break;
        }
      }
    }
  }
  // The sweep is worth something only if it lands on both sides and rarely inside the band.
  const int total = decided_true + decided_false + too_close;
  EXPECT_GT(decided_true, total / 5);
  EXPECT_GT(decided_false, total / 5);
  EXPECT_LT(too_close, total / 100);
}

// At the boundaries themselves the answer is decided deliberately. For near pairs the double
// difference e is exact (Sterbenz's lemma), so the library's relative measure is the double nearest
// to e / m: a tr equal to that double is a tie and passes, the next smaller double fails. Likewise
// ta = e passes and the next smaller ta does not.
TEST(ToleranceSweep, TiesAtBothBoundariesPassAndTheNextSmallerToleranceFails) {
  Random random(kSweepSeed + 1);
  int boundaries = 0;
  while (boundaries < 2000) {
    const double a = AnyMagnitude(random);
    const double b = a + a * random.SignedLogUniform(10.0, -16.0, -0.5);
    const Quad exact_e = ExactDeviation(a, b);
    const double e = static_cast<double>(exact_e);
    if (e == 0.0) continue;
    ASSERT_TRUE(static_cast<Quad>(e) == exact_e) << DescribeArguments(a, b, 0.0, 0.0);
    ++boundaries;
    for (const Family family : {Family::kDeviation, Family::kError}) {
      const double relative_tie =
          RoundedQuotient(e, static_cast<double>(ExactDivisor(family, a, b)));
      for (const double ta : {e, std::nextafter(e, 0.0)}) {
        for (const double tr : {relative_tie, std::nextafter(relative_tie, 0.0)}) {
          const bool expected = ta == e || tr == relative_tie;
          for (const Implementation& implementation : Implementations()) {
            SCOPED_TRACE(std::string(implementation.name) + " " + FamilyName(family) + " " +
                         DescribeArguments(a, b, ta, tr));
            EXPECT_EQ(implementation.Of(family)(a, b, ta, tr), expected);
          }
        }
      }
    }
  }
}

}  // namespace

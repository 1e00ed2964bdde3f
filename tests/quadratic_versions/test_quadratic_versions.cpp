// The matrix of the quadratic solver: every version of the library's table on this processor,
// called directly, and the entry points that the loader bound ("bound"), each in every environment
// of the calling thread that the header speaks of: the default; subnormals flushed by FTZ, DAZ or
// both (MXCSR bits 15 and 6); rounding downward, upward and toward zero (std::fesetround). A case
// is named TEST/VERSION_ENVIRONMENT, so that ctest's list shows the matrix.
//
// In every cell the version's batch solver gives what its own scalar solver gives, element by
// element, roots left unwritten where the count says so, whatever the offsets, counts and layouts
// of the arrays. Each further test holds a promise of the header, and runs in the environments
// that make it; elsewhere it is skipped and says why:
//   - the default: the bits of the baseline version, and the contract against the quad reference;
//   - flushing: for normal or zero coefficients with roots within [2^-1000, 2^1000] the exact
//     count and roots within 4 ulps, the unflushed bits in the tame range; DAZ reads subnormal
//     coefficients as zero, FTZ returns subnormal roots as zero, and FTZ alone reads subnormal
//     coefficients as they are; no finite equation gets a NaN root;
//   - a directed rounding mode: n is 0 or 2 with c2 nonzero, and the exact count with ordered
//     roots away from the cancellation of the discriminant.
// A version runs only on a CPU that has its instructions; the others are skipped and say so, and
// the flushing cells skip on processors without an MXCSR. CI runs the program natively and on
// emulated CPUs, so that every version runs somewhere. The program is compiled with
// -frounding-math: the expected values are computed in round to nearest, before the mode is set.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "reference/quad_reference.h"
#include "reference/quadratic_categories.h"
#include "reference/unscaled_quadratic.h"
#include "support/batch_layouts.h"
#include "support/case_names.h"
#include "support/quadratic_outcomes.h"
#include "support/quadratic_versions.h"
#include "support/range_end_roots.h"
#include "support/scoped_flush.h"
#include "support/scoped_rounding_mode.h"
#include "support/solver_contract.h"

namespace {

using zvmf_test::Coefficients;
using zvmf_test::Equations;
using zvmf_test::ExpectSameOutcomes;
using zvmf_test::kDenormalsAreZero;
using zvmf_test::kFlushToZero;
using zvmf_test::Outcome;
using zvmf_test::Quad;
using zvmf_test::QuadraticReference;
using zvmf_test::QuadraticVersion;
using zvmf_test::Random;
using zvmf_test::SolveBatch;
using zvmf_test::SolveEach;

// ---------------------------------------------------------------------------------------------
// The matrix.

// The environments, as flags, so that a test can name those whose promise it holds.
enum EnvironmentKind : unsigned {
  kDefault = 1u << 0,
  kFtzAlone = 1u << 1,
  kDazAlone = 1u << 2,
  kFtzAndDaz = 1u << 3,
  kDirectedRounding = 1u << 4,
  kFlushing = kFtzAlone | kDazAlone | kFtzAndDaz,
  kEveryEnvironment = kDefault | kFlushing | kDirectedRounding,
};

struct Environment {
  const char* name;
  EnvironmentKind kind;
  unsigned mxcsr_bits;  // kFlushToZero, kDenormalsAreZero
  int rounding_mode;    // for std::fesetround
};

const Environment kEnvironments[] = {
    {"Default", kDefault, 0, FE_TONEAREST},
    {"Ftz", kFtzAlone, kFlushToZero, FE_TONEAREST},
    {"Daz", kDazAlone, kDenormalsAreZero, FE_TONEAREST},
    {"FtzDaz", kFtzAndDaz, kFlushToZero | kDenormalsAreZero, FE_TONEAREST},
    {"Downward", kDirectedRounding, 0, FE_DOWNWARD},
    {"Upward", kDirectedRounding, 0, FE_UPWARD},
    {"TowardZero", kDirectedRounding, 0, FE_TOWARDZERO},
};

// Puts the calling thread in an environment for the lifetime of the object.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const Environment& environment) {
    if (environment.mxcsr_bits != 0) flush_.emplace(environment.mxcsr_bits);
    if (environment.rounding_mode != FE_TONEAREST) rounding_.emplace(environment.rounding_mode);
  }

 private:
  std::optional<zvmf_test::ScopedFlush> flush_;
  std::optional<zvmf_test::ScopedRoundingMode> rounding_;
};

struct Cell {
  QuadraticVersion version;
  Environment environment;
  std::string name;  // VERSION_ENVIRONMENT
};

void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.name; }

std::vector<Cell> Cells() {
  std::vector<Cell> cells;
  for (const QuadraticVersion& version : zvmf_test::QuadraticVersions()) {
    for (const Environment& environment : kEnvironments) {
      cells.push_back({version, environment, std::string(version.name) + "_" + environment.name});
    }
  }
  return cells;
}

class QuadraticMatrixTest : public testing::TestWithParam<Cell> {
 protected:
  void SetUp() override {
    if (!version().runs_here) {
      GTEST_SKIP() << version().name << " needs the CPU features " << version().features
                   << ", and this CPU lacks some of them";
    }
    if (environment().mxcsr_bits != 0 && !zvmf_test::kHasMxcsr) GTEST_SKIP() << zvmf_test::kNoMxcsr;
  }

  const QuadraticVersion& version() const { return GetParam().version; }
  const Environment& environment() const { return GetParam().environment; }
  bool In(unsigned kinds) const { return (environment().kind & kinds) != 0; }
  bool FlushesResults() const { return (environment().mxcsr_bits & kFlushToZero) != 0; }
  bool ReadsSubnormalsAsZero() const { return (environment().mxcsr_bits & kDenormalsAreZero) != 0; }

  // The outcomes of the version's scalar solver in the cell's environment.
  std::vector<Outcome> Solved(const Equations& equations, bool record_hook = false) const {
    const ScopedEnvironment scoped(environment());
    return SolveEach(version().solve, equations, record_hook);
  }
  // The outcomes of one call of the version's batch solver in the cell's environment.
  std::vector<Outcome> SolvedInBatch(const Equations& equations, std::size_t offset = 0,
                                     bool record_hook = false) const {
    const ScopedEnvironment scoped(environment());
    return SolveBatch(version().solve_batch, equations, offset, record_hook);
  }
};

// Why a test is skipped in an environment that does not make its promise.
std::string NotPromisedIn(const Environment& environment, const char* promised_in) {
  return std::string("the header promises this ") + promised_in + ", not in " + environment.name;
}

// ---------------------------------------------------------------------------------------------
// Equations.

const Equations& PathEquations() {
  static const Equations equations = zvmf_test::SolverPathEquations(2000);
  return equations;
}

// The first `count` equations from `first` on.
Equations Slice(const Equations& all, std::size_t first, std::size_t count) {
  Equations slice;
  for (std::size_t i = first; i < first + count; ++i) slice.Add(all.c0[i], all.c1[i], all.c2[i]);
  return slice;
}

Equations FromCoefficients(const std::vector<Coefficients>& coefficients) {
  Equations equations;
  for (const Coefficients& c : coefficients) equations.Add(c.c0, c.c1, c.c2);
  return equations;
}

bool AllFinite(double c0, double c1, double c2) {
  return std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2);
}

bool NormalOrZero(double c) { return c == 0.0 || std::isnormal(c); }

bool IsSubnormal(double c) { return std::fpclassify(c) == FP_SUBNORMAL; }

// Roots in [2^-1000, 2^1000] in magnitude, or none: the equations whose results flushing must not
// change beyond the ulp bound.
bool RootsInFlushSafeRange(const QuadraticReference& reference) {
  if (reference.count == 0) return true;
  if (reference.count != 2) return false;
  for (const Quad root : {reference.x1.value, reference.x2.value}) {
    const Quad magnitude = fabsq(root);
    if (magnitude < scalbnq(1, -1000) || magnitude > scalbnq(1, 1000)) return false;
  }
  return true;
}

// Normal or zero coefficients, c2 nonzero, of the reference categories and of the whole exponent
// range, with roots in the flush-safe range; `tame` marks those of the tame categories.
struct FlushSafeEquations {
  Equations equations;
  std::vector<QuadraticReference> references;
  std::vector<bool> tame;
};

const FlushSafeEquations& FlushSafe() {
  static const FlushSafeEquations cases = [] {
    constexpr int kPerCategory = 20000;
    FlushSafeEquations made;
    const auto add = [&made](const Coefficients& c, bool tame) {
      if (!NormalOrZero(c.c0) || !NormalOrZero(c.c1) || !NormalOrZero(c.c2) || c.c2 == 0.0) return;
      const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
      if (!RootsInFlushSafeRange(reference)) return;
      made.equations.Add(c.c0, c.c1, c.c2);
      made.references.push_back(reference);
      made.tame.push_back(tame);
    };
    for (const zvmf_test::Category& category : zvmf_test::kCategories) {
      Random random(category.seed);
      for (int i = 0; i < kPerCategory; ++i) add(category.generate(random), category.tame);
    }
    Random random(0x5EED0F75);
    for (int i = 0; i < 4 * kPerCategory; ++i) {
      const double c0 = random.Normal(-1022, 1023);
      const double c1 = random.Normal(-1022, 1023);
      const double c2 = random.Normal(-1022, 1023);
      add({c0, c1, c2}, false);
    }
    // The equation 2^1023 - x^2 / 2 = 0, whose rescaling once scaled by a subnormal power of two.
    add({0x1p1023, 0.0, -0x1p-1}, false);
    return made;
  }();
  return cases;
}

// A subnormal double of either sign, its significand's bits uniform.
double RandomSubnormal(Random& random) {
  for (;;) {
    const std::uint64_t encoding = random.Bits() & 0x800FFFFFFFFFFFFFull;
    if ((encoding & 0x000FFFFFFFFFFFFFull) != 0) return from_bits(encoding);
  }
}

// Equations with at least one subnormal coefficient and c2 nonzero: each coefficient subnormal,
// normal of any exponent, or zero (c0 and c1), at least one of them subnormal.
const std::vector<Coefficients>& SubnormalCoefficientEquations() {
  static const std::vector<Coefficients> equations = [] {
    constexpr int kEquations = 20000;
    Random random(0x5EED0F76);
    std::vector<Coefficients> made;
    while (made.size() < kEquations) {
      double c[3];
      bool subnormal = false;
      for (int k = 0; k < 3; ++k) {
        const int kind = random.Int(0, k == 2 ? 1 : 2);
        c[k] = kind == 0 ? RandomSubnormal(random) : kind == 1 ? random.Normal(-1022, 1023) : 0.0;
        subnormal = subnormal || kind == 0;
      }
      if (subnormal) made.push_back({c[0], c[1], c[2]});
    }
    return made;
  }();
  return equations;
}

// ---------------------------------------------------------------------------------------------
// What a solver must give for a finite equation in an environment that reads subnormal
// coefficients as they are (or as zero under DAZ): the exact count of the equation read, roots
// within the header's bound of the reference's, and only roots that may be subnormal returned as
// zero under FTZ. An empty string when the outcome keeps that promise.

// Whether `computed` is within the bound of the exact root, or is a zero that FTZ made of a root
// within the bound of a subnormal one: the exact root's magnitude is then below 2^-1022 plus the
// bound, in units of 2^-1074.
bool RootKeepsTheBound(double computed, const zvmf_test::ReferenceRoot& root, bool flushes) {
  if (zvmf_test::UlpError(computed, root) <= zvmf_test::kQuadraticRootUlpBound ||
      zvmf_test::IsLargestDoubleForRootJustBeyond(computed, root)) {
    return true;
  }
  const Quad below_the_bound =
      zvmf_test::kQuadDoubleMinNormal +
      static_cast<Quad>(zvmf_test::kQuadraticRootUlpBound) * scalbnq(1, -1074);
  return flushes && computed == 0.0 && fabsq(root.value) < below_the_bound;
}

std::string Judged(const Coefficients& c, const Outcome& outcome, bool flushes_results) {
  const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
  const double x1 = from_bits(outcome.x1), x2 = from_bits(outcome.x2);
  std::ostringstream violation;
  violation << std::hexfloat;
  if (outcome.n != reference.count) {
    violation << "n = " << outcome.n << ", exact " << reference.count;
  } else if (reference.count >= 1 && !RootKeepsTheBound(x1, reference.x1, flushes_results)) {
    violation << "x1 = " << x1 << ", exact " << reference.x1.rounded;
  } else if (reference.count == 2 && !RootKeepsTheBound(x2, reference.x2, flushes_results)) {
    violation << "x2 = " << x2 << ", exact " << reference.x2.rounded;
  } else if ((reference.count < 1 && outcome.x1 != kUntouchedBits) ||
             (reference.count < 2 && outcome.x2 != kUntouchedBits)) {
    violation << "a root written with n = " << outcome.n;
  } else {
    return "";
  }
  std::ostringstream line;
  line << std::hexfloat << "(" << c.c0 << ", " << c.c1 << ", " << c.c2 << "): " << violation.str();
  return line.str();
}

// Expects every outcome of `equations` to keep the promise of Judged; reports the first few that
// do not, and how many.
void ExpectTheContract(const char* solver, const std::vector<Coefficients>& equations,
                       const std::vector<Outcome>& outcomes, bool flushes_results) {
  ASSERT_EQ(equations.size(), outcomes.size());
  int failures = 0;
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const std::string violation = Judged(equations[i], outcomes[i], flushes_results);
    if (violation.empty()) continue;
    if (++failures <= 5) ADD_FAILURE() << solver << violation;
  }
  EXPECT_EQ(failures, 0) << solver << ": of " << equations.size() << " equations";
}

// ---------------------------------------------------------------------------------------------
// In every cell: the batch solver gives what the version's own scalar solver gives.

TEST_P(QuadraticMatrixTest, BatchGivesItsOwnSolveAtEveryOffset) {
  const Equations& equations = PathEquations();
  for (const bool record_hook : {false, true}) {
    const std::vector<Outcome> expected = Solved(equations, record_hook);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Outcome& outcome = expected[i];
      if ((outcome.n < 1 && outcome.x1 != kUntouchedBits) ||
          (outcome.n < 2 && outcome.x2 != kUntouchedBits)) {
        ADD_FAILURE() << "equation " << i << ": a root written with n = " << outcome.n;
        break;
      }
    }
    // Arrays that start at every offset from a cache line, so that blocks straddle cache lines and
    // vector alignments.
    for (std::size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(testing::Message()
                   << (record_hook ? "recording hook" : "no hook") << ", offset " << offset);
      ExpectSameOutcomes(equations, expected, SolvedInBatch(equations, offset, record_hook));
    }
  }
}

// Counts 0 to 19 cover a partial block and a tail of every length for up to 8 lanes; each slice
// starts at an edge-value triple, where paths change from one equation to the next.
TEST_P(QuadraticMatrixTest, BatchGivesItsOwnSolveForShortCounts) {
  for (const bool record_hook : {false, true}) {
    for (const std::size_t first : {std::size_t{0}, std::size_t{1000}, std::size_t{25000}}) {
      for (std::size_t count = 0; count < 20; ++count) {
        SCOPED_TRACE(testing::Message() << (record_hook ? "recording hook" : "no hook")
                                        << ", equations " << first << " + " << count);
        const Equations slice = Slice(PathEquations(), first, count);
        ExpectSameOutcomes(slice, Solved(slice, record_hook),
                           SolvedInBatch(slice, count % 8, record_hook));
      }
    }
  }
}

// Every run of five blocks of four kinds, blocks as wide as the version's batch: all tame; beyond
// the tame range; beyond it with a zero c0 in one lane and a zero c1 in another (with two real
// roots); beyond it with one lane that the scalar solver answers (c2 = 0) and one with an infinite
// coefficient. The batch solver changes its way of solving with the kind of block, and every
// change is in these runs, before and after runs of each kind.
TEST_P(QuadraticMatrixTest, BatchGivesItsOwnSolveOverEveryRunOfBlockKinds) {
  constexpr int kKinds = 4, kBlocks = 5;
  const int lanes = version().lanes;
  // Lane j of a block of `kind`, the k-th block of its run.
  const auto equation = [lanes](int kind, int k, int j) -> Coefficients {
    const double scale = 1.0 + 0.125 * (k * lanes + j);
    const Coefficients tame{0.75 * scale, -3.0 / scale, 0.5 + j};
    const Coefficients beyond{0x1p700 * scale, (j % 2 == 0 ? -0x1p-300 : 0x1p400) * scale,
                              0x1p-600 / scale};
    switch (kind) {
      case 0:
        return tame;
      case 1:
        return beyond;
      case 2:
        return j == 1   ? Coefficients{0.0, beyond.c1, beyond.c2}
               : j == 2 ? Coefficients{-beyond.c0, 0.0, beyond.c2}
                        : beyond;
      default:
        return j == 0   ? Coefficients{beyond.c0, beyond.c1, 0.0}
               : j == 3 ? Coefficients{beyond.c0, kInf, beyond.c2}
                        : beyond;
    }
  };
  int run_count = 1;
  for (int block = 0; block < kBlocks; ++block) run_count *= kKinds;
  Equations runs;
  for (int run = 0; run < run_count; ++run) {
    for (int block = 0, code = run; block < kBlocks; ++block, code /= kKinds) {
      for (int j = 0; j < lanes; ++j) {
        const Coefficients c = equation(code % kKinds, block, j);
        runs.Add(c.c0, c.c1, c.c2);
      }
    }
  }
  ExpectSameOutcomes(runs, Solved(runs), SolvedInBatch(runs));
}

TEST_P(QuadraticMatrixTest, BatchGivesTheLoopOfItsOwnSolveInEveryLayout) {
  const ScopedEnvironment scoped(environment());
  for (const std::size_t count : zvmf_test::kLayoutEquationCounts) {
    const Equations equations = zvmf_test::MixedPathEquations(count);
    for (const zvmf_test::BatchLayout& layout : zvmf_test::kBatchLayouts) {
      zvmf_test::ExpectBatchGivesTheLoopOfSolve(version().solve_batch, version().solve, layout,
                                                equations);
    }
  }
}

TEST_P(QuadraticMatrixTest, NoEquationsTouchesNoPointer) {
  const ScopedEnvironment scoped(environment());
  version().solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The default environment.

// The versions compared with each other, with and without a hook: the batch solver gives the
// same, by the tests above.
TEST_P(QuadraticMatrixTest, SolveGivesTheBaselineBits) {
  if (!In(kDefault)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "of every version in the default environment");
  }
  const Equations& equations = PathEquations();
  for (const bool record_hook : {false, true}) {
    SCOPED_TRACE(record_hook ? "recording hook" : "no hook");
    ExpectSameOutcomes(equations,
                       SolveEach(zvmf_test::BaselineVersion().solve, equations, record_hook),
                       Solved(equations, record_hook));
  }
}

TEST_P(QuadraticMatrixTest, RootsBesideTheEndsOfTheRangeKeepTheContract) {
  if (!In(kDefault)) GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment");
  constexpr int kEquationsPerFamily = 20000;
  constexpr std::size_t kReported = 5;
  for (const zvmf_test::RangeEndFamily& family : zvmf_test::kRangeEndFamilies) {
    SCOPED_TRACE(family.name);
    const std::vector<std::string> violations =
        zvmf_test::RangeEndViolations(zvmf_test::DrawEquations(family, kEquationsPerFamily),
                                      version().solve, version().solve_batch);
    EXPECT_EQ(violations.size(), 0u);
    for (std::size_t i = 0; i < violations.size() && i < kReported; ++i) {
      ADD_FAILURE() << violations[i];
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The default environment and flushing.

TEST_P(QuadraticMatrixTest, FlushSafeEquationsCountExactlyWithRootsWithinTheBound) {
  if (!In(kDefault | kFlushing)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and while flushing");
  }
  const FlushSafeEquations& cases = FlushSafe();
  ASSERT_GT(cases.equations.size(), std::size_t{100000});
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "solve_batch" : "solve");
    const std::vector<Outcome> outcomes =
        batch ? SolvedInBatch(cases.equations) : Solved(cases.equations);
    int failures = 0;
    for (std::size_t i = 0; i < outcomes.size() && failures < 10; ++i) {
      const QuadraticReference& reference = cases.references[i];
      const double x1 = from_bits(outcomes[i].x1);
      const double x2 = from_bits(outcomes[i].x2);
      const bool right =
          outcomes[i].n == reference.count &&
          (reference.count == 0 ||
           (zvmf_test::UlpError(x1, reference.x1) <= zvmf_test::kQuadraticRootUlpBound &&
            zvmf_test::UlpError(x2, reference.x2) <= zvmf_test::kQuadraticRootUlpBound));
      if (right) continue;
      ++failures;
      ADD_FAILURE() << std::hexfloat << "c0 = " << cases.equations.c0[i]
                    << ", c1 = " << cases.equations.c1[i] << ", c2 = " << cases.equations.c2[i]
                    << ": n = " << outcomes[i].n << " (exact " << reference.count
                    << "), x1 = " << x1 << ", x2 = " << x2 << ", reference " << reference.x1.rounded
                    << ", " << reference.x2.rounded;
    }
  }
}

// Two real roots of finite coefficients that are not NaN come back in ascending order, also where
// flushing turns a subnormal coefficient into zero on its way into range (where the roots may
// turn NaN): the last equation's c2 is scaled by 2^8 first, which FTZ flushes, and its roots once
// came back as +inf before a finite x2.
TEST_P(QuadraticMatrixTest, RootsOfFiniteCoefficientsComeBackInOrder) {
  if (!In(kDefault | kFlushing)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and while flushing");
  }
  Equations equations = zvmf_test::SolverPathEquations(2000);
  equations.Add(0x1.23ff4b5f87bbap-239, -0x1.97716e561e736p-620, 0x0.003589c92a49ap-1022);
  const std::vector<Outcome> outcomes = Solved(equations);
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const double c0 = equations.c0[i], c1 = equations.c1[i], c2 = equations.c2[i];
    const double x1 = from_bits(outcomes[i].x1), x2 = from_bits(outcomes[i].x2);
    if (!AllFinite(c0, c1, c2) || outcomes[i].n != 2 || std::isnan(x1) || std::isnan(x2)) continue;
    EXPECT_LE(x1, x2) << std::hexfloat << "c0 = " << c0 << ", c1 = " << c1 << ", c2 = " << c2;
  }
}

// Whether x reads as zero. Out of line and through a volatile, so that the comparison cannot move
// before the change of MXCSR, which the compiler does not see as its input.
__attribute__((noinline)) bool ReadsAsZero(double x) {
  const volatile double read = x;
  return read == 0.0;
}

// c2 x^2 = 0 with a subnormal c2: a thread that reads subnormals as zero (DAZ) solves 0 = 0, every
// x; otherwise the double root is +-0, the sign that c2's sign gives -0.5 c1 / c2, also where FTZ
// would flush c2 scaled by anything. Whether DAZ is in effect is asked of the arithmetic itself,
// since valgrind, for one, runs the program without it.
TEST_P(QuadraticMatrixTest, OnlyASubnormalQuadraticTermGivesTheDoubleRootZero) {
  if (!In(kDefault | kFlushing)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and while flushing");
  }
  for (const double c2 : {0x1p-1074, -0x1p-1074, 0x1.8p-1030}) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << "c2 = " << c2);
    int n = 0;
    double x1 = 1.0, x2 = 1.0;
    bool reads_subnormals_as_zero = false;
    {
      const ScopedEnvironment scoped(environment());
      reads_subnormals_as_zero = ReadsAsZero(c2);
      version().solve(0.0, 0.0, c2, n, x1, x2);
    }
    if (reads_subnormals_as_zero) {
      EXPECT_EQ(n, -1);
      continue;
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bits(x1), bits(c2 > 0 ? -0.0 : 0.0));
    EXPECT_EQ(bits(x2), bits(x1));
  }
}

// Equations of normal coefficients whose linear term dominates so far that their smaller root,
// c0 / -c1, is subnormal, each in a block beside equations that are rescaled. Without flushing,
// and in a thread that reads subnormals as zero but keeps subnormal results (DAZ alone), that root
// is the correctly rounded one: nothing multiplies it by 2^0 after the division, which would read
// it as zero.
TEST_P(QuadraticMatrixTest, DominantLinearTermKeepsItsSubnormalRoot) {
  if (!In(kDefault | kDazAlone)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "without flushing and with DAZ alone");
  }
  Equations equations;
  for (int i = 0; i < 16; ++i) {
    if (i % 2 == 0) {
      equations.Add(0x1.8p-1000, i % 4 == 0 ? 0x1p70 : -0x1p70, 1.0 + i);
    } else {
      equations.Add(0x1.4p-300, -0x1.2p-150 * i, 0x1p-300);
    }
  }
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "solve_batch" : "solve");
    const std::vector<Outcome> outcomes = batch ? SolvedInBatch(equations) : Solved(equations);
    for (std::size_t i = 0; i < equations.size(); i += 2) {
      const QuadraticReference reference =
          zvmf_test::SolveQuadraticReference(equations.c0[i], equations.c1[i], equations.c2[i]);
      const bool smaller_is_x2 = equations.c1[i] > 0;
      const std::uint64_t small_root = smaller_is_x2 ? outcomes[i].x2 : outcomes[i].x1;
      const double exact = smaller_is_x2 ? reference.x2.rounded : reference.x1.rounded;
      ASSERT_EQ(outcomes[i].n, 2);
      ASSERT_TRUE(IsSubnormal(exact)) << std::hexfloat << exact;
      EXPECT_EQ(small_root, bits(exact)) << std::hexfloat << exact;
    }
  }
}

// Equations whose linear term dominates so far that the root c0 / -c1 lies below half the
// smallest subnormal, of either sign, each in a block beside equations that are rescaled. That
// root is what IEEE rounding makes of a tiny quotient: +-0, with the quotient's sign, to nearest
// and toward zero; the smallest subnormal of its sign where the rounding goes away from zero
// (upward for a positive quotient, downward for a negative one) and FTZ does not flush it.
TEST_P(QuadraticMatrixTest, DominantLinearTermRoundsAVanishingRootAsTheThreadRounds) {
  Equations equations;
  for (int i = 0; i < 16; ++i) {
    if (i % 2 == 0) {
      equations.Add(i % 4 == 0 ? 0x1.8p-600 : -0x1.8p-600, i % 8 < 4 ? 0x1p500 : -0x1p500, 1.0 + i);
    } else {
      equations.Add(0x1.4p-300, -0x1.2p-150 * i, 0x1p-300);
    }
  }
  const int mode = environment().rounding_mode;
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "solve_batch" : "solve");
    const std::vector<Outcome> outcomes = batch ? SolvedInBatch(equations) : Solved(equations);
    for (std::size_t i = 0; i < equations.size(); i += 2) {
      const double c0 = equations.c0[i], c1 = equations.c1[i];
      SCOPED_TRACE(testing::Message() << std::hexfloat << "c0 = " << c0 << ", c1 = " << c1);
      // The other root, -c1 / c2, has the sign of -c1: the vanishing root is the larger one where
      // that is negative.
      const std::uint64_t vanishing_root = c1 > 0 ? outcomes[i].x2 : outcomes[i].x1;
      const bool negative = (c0 < 0) != (-c1 < 0);
      const bool away_from_zero =
          !FlushesResults() && (negative ? mode == FE_DOWNWARD : mode == FE_UPWARD);
      const double magnitude = away_from_zero ? 0x1p-1074 : 0.0;
      ASSERT_EQ(outcomes[i].n, 2);
      EXPECT_EQ(vanishing_root, bits(negative ? -magnitude : magnitude));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Flushing.

TEST_P(QuadraticMatrixTest, TameEquationsGiveTheUnflushedBits) {
  if (!In(kFlushing)) GTEST_SKIP() << NotPromisedIn(environment(), "while flushing");
  const FlushSafeEquations& cases = FlushSafe();
  Equations tame;
  for (std::size_t i = 0; i < cases.equations.size(); ++i) {
    if (cases.tame[i]) {
      tame.Add(cases.equations.c0[i], cases.equations.c1[i], cases.equations.c2[i]);
    }
  }
  ASSERT_GT(tame.size(), std::size_t{10000});
  ExpectSameOutcomes(tame, SolveEach(version().solve, tame, false), Solved(tame));
}

// ---------------------------------------------------------------------------------------------
// Subnormal coefficients: read as they are in the default environment and under FTZ alone, which
// returns only subnormal roots as zero.

// The equations that once gave FTZ alone NaN or infinite roots, and n = 2 for none, with the
// counts of the exact equations.
TEST_P(QuadraticMatrixTest, SubnormalCoefficientsOfTheFtzAloneReproducers) {
  if (!In(kDefault | kFtzAlone)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and under FTZ alone");
  }
  const struct {
    Coefficients c;
    int exact_count;
  } reproducers[] = {
      {{0x1p+0, 0.0, -0x0.0000000004p-1022}, 2},  // +-2^530
      {{-0x1.558767c6c8b09p+294, 0x1.597239b432c55p-484, -0x0.1b98c28d11f57p-1022}, 0},
      {{-0x1p+0, 0x0.000000000001p-1022, 0x0.0000000004p-1022}, 2},  // about +-2^530
      {{0x0.0000001p-1022, 0.0, -0x1p+0}, 2},                        // +-2^-525
  };
  std::vector<Coefficients> equations;
  for (const auto& reproducer : reproducers) {
    const Coefficients& c = reproducer.c;
    EXPECT_EQ(zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2).count, reproducer.exact_count);
    equations.push_back(c);
  }
  ExpectTheContract("solve", equations, Solved(FromCoefficients(equations)), FlushesResults());
  ExpectTheContract("solve_batch", equations, SolvedInBatch(FromCoefficients(equations)),
                    FlushesResults());
}

TEST_P(QuadraticMatrixTest, SubnormalCoefficientsGiveTheExactCountAndRootsWithinTheBound) {
  if (!In(kDefault | kFtzAlone)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and under FTZ alone");
  }
  const std::vector<Coefficients>& equations = SubnormalCoefficientEquations();
  const Equations arrays = FromCoefficients(equations);
  ExpectTheContract("solve", equations, Solved(arrays), FlushesResults());
  ExpectTheContract("solve_batch", equations, SolvedInBatch(arrays), FlushesResults());
}

// In every mode of MXCSR's flushing bits: the finite equations of every path, and those with
// subnormal coefficients.
TEST_P(QuadraticMatrixTest, NoFiniteEquationGetsANaNRoot) {
  if (!In(kDefault | kFlushing)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in the default environment and while flushing");
  }
  Equations equations = FromCoefficients(SubnormalCoefficientEquations());
  const Equations& paths = PathEquations();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (AllFinite(paths.c0[i], paths.c1[i], paths.c2[i])) {
      equations.Add(paths.c0[i], paths.c1[i], paths.c2[i]);
    }
  }
  for (const bool batch : {false, true}) {
    const std::vector<Outcome> outcomes = batch ? SolvedInBatch(equations) : Solved(equations);
    int nan_roots = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (outcomes[i].n < 1 || !(std::isnan(from_bits(outcomes[i].x1)) ||
                                 (outcomes[i].n == 2 && std::isnan(from_bits(outcomes[i].x2))))) {
        continue;
      }
      if (++nan_roots <= 5) {
        ADD_FAILURE() << (batch ? "solve_batch" : "solve") << std::hexfloat << "("
                      << equations.c0[i] << ", " << equations.c1[i] << ", " << equations.c2[i]
                      << "): n = " << outcomes[i].n << ", x1 = " << from_bits(outcomes[i].x1)
                      << ", x2 = " << from_bits(outcomes[i].x2);
      }
    }
    EXPECT_EQ(nan_roots, 0) << (batch ? "solve_batch" : "solve") << ": of " << equations.size()
                            << " finite equations";
  }
}

// ---------------------------------------------------------------------------------------------
// The default environment and the directed rounding modes.

// Whether (c1 / 2)^2 and c0 c2 lie within a factor of 2 of each other, computed exactly: the
// discriminant's products then nearly cancel.
bool NearCancellation(const Coefficients& c) {
  const Quad half_linear_squared = Quad(c.c1) * Quad(c.c1) / 4;
  const Quad product = Quad(c.c0) * Quad(c.c2);
  return product > 0 && half_linear_squared <= 2 * product && product <= 2 * half_linear_squared;
}

// n is 0 or 2, the roots written only for 2; away from cancellation the exact count and
// x1 <= x2. Every category of the reference test, the coefficients finite and c2 nonzero.
TEST_P(QuadraticMatrixTest, CountAndOrderHoldAwayFromCancellation) {
  if (!In(kDefault | kDirectedRounding)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in every rounding mode, without flushing");
  }
  std::vector<Coefficients> equations;
  std::vector<int> exact_counts;
  for (const zvmf_test::Category& category : zvmf_test::kCategories) {
    Random random(category.seed);
    for (int i = 0; i < 4000; ++i) {
      const Coefficients c = category.generate(random);
      if (c.c2 == 0.0) continue;
      equations.push_back(c);
      exact_counts.push_back(zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2).count);
    }
  }
  const std::vector<Outcome> outcomes = Solved(FromCoefficients(equations));
  int away_with_roots = 0, away_without = 0, near = 0;
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const Coefficients& c = equations[i];
    const Outcome& outcome = outcomes[i];
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.c0 << ", " << c.c1 << ", " << c.c2);
    ASSERT_TRUE(outcome.n == 0 || outcome.n == 2) << outcome.n;
    EXPECT_EQ(outcome.n == 2, outcome.x1 != kUntouchedBits);
    EXPECT_EQ(outcome.n == 2, outcome.x2 != kUntouchedBits);
    if (NearCancellation(c)) {
      ++near;
      continue;
    }
    ++(outcome.n == 2 ? away_with_roots : away_without);
    EXPECT_EQ(outcome.n, exact_counts[i]);
    if (outcome.n == 2) {
      EXPECT_LE(from_bits(outcome.x1), from_bits(outcome.x2));
    }
  }
  EXPECT_GT(away_with_roots, 1000);
  EXPECT_GT(away_without, 1000);
  EXPECT_GT(near, 1000);
}

// A linear term negligible against c0 c2 = -1 counts only through the sign of B = -c1 / 2 and
// whether B rounds to zero, down to subnormal c1, where the rescaled solver rounds B in integer
// units of 2^-1074 rather than forming it: in every rounding mode the roots carry the bits of the
// unscaled arithmetic, which stays in range but for B itself (c0 = +-2^j, c2 = -+2^-j).
TEST_P(QuadraticMatrixTest, NegligibleLinearTermCountsThroughItsRoundedSign) {
  if (!In(kDefault | kDirectedRounding)) {
    GTEST_SKIP() << NotPromisedIn(environment(), "in every rounding mode, without flushing");
  }
  Random random(0x5EED0F80);
  std::vector<Coefficients> equations;
  for (int i = 0; i < 4000; ++i) {
    const int j = random.Int(-400, 400);
    const double sign = random.Sign();
    double c1 = 0.0;
    switch (i % 4) {
      case 0:  // a few units of the smallest subnormal
        c1 = random.Sign() * std::ldexp(random.Int(1, 8), -1074);
        break;
      case 1:  // any subnormal, and the normals just above
        c1 = random.Sign() * std::ldexp(random.Significand(), random.Int(-1076, -1018));
        break;
      case 2:  // about the smallest linear term that keeps B nonzero, 2^-1072
        c1 = random.Sign() * std::ldexp(random.Significand(), random.Int(-1074, -1070));
        break;
      default:  // about 2^-60, below which the linear term stands in as +-2^-60
        c1 = random.Normal(-64, -56);
        break;
    }
    equations.push_back({sign * std::ldexp(1.0, j), c1, -sign * std::ldexp(1.0, -j)});
  }
  std::vector<zvmf_test::UnscaledQuadraticResult> expected;
  {
    const ScopedEnvironment scoped(environment());
    for (const Coefficients& c : equations) {
      expected.push_back(zvmf_test::SolveUnscaledQuadratic(c.c0, c.c1, c.c2));
    }
  }
  const Equations solved = FromCoefficients(equations);
  const std::vector<Outcome> one_by_one = Solved(solved);
  const std::vector<Outcome> in_batch = SolvedInBatch(solved);
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const Coefficients& c = equations[i];
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.c0 << ", " << c.c1 << ", " << c.c2);
    ASSERT_EQ(expected[i].count, 2);
    for (const Outcome& outcome : {one_by_one[i], in_batch[i]}) {
      EXPECT_EQ(outcome.n, 2);
      EXPECT_EQ(outcome.x1, bits(expected[i].x1))
          << std::hexfloat << from_bits(outcome.x1) << " against " << expected[i].x1;
      EXPECT_EQ(outcome.x2, bits(expected[i].x2))
          << std::hexfloat << from_bits(outcome.x2) << " against " << expected[i].x2;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Every environment.

// With c2 zero the linear solver counts: by comparisons, whatever the mode, and x2 stays unwritten.
TEST_P(QuadraticMatrixTest, ZeroC2CountsAsTheLinearSolver) {
  const struct {
    Coefficients c;
    int n;
  } cases[] = {{{4.0, 2.0, 0.0}, 1},
               {{1.0, 3.0, -0.0}, 1},
               {{0.0, 0.0, 0.0}, -1},
               {{3.0, 0.0, 0.0}, 0},
               {{-0.0, 0.0, -0.0}, -1}};
  Equations equations;
  for (const auto& c : cases) equations.Add(c.c.c0, c.c.c1, c.c.c2);
  const std::vector<Outcome> outcomes = Solved(equations);
  for (std::size_t i = 0; i < equations.size(); ++i) {
    EXPECT_EQ(outcomes[i].n, cases[i].n) << "equation " << i;
    EXPECT_EQ(outcomes[i].x2, kUntouchedBits) << "equation " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Matrix, QuadraticMatrixTest, testing::ValuesIn(Cells()), NameMember());

}  // namespace

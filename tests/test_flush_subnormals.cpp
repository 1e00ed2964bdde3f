// The quadratic solvers while the calling thread flushes subnormals: FTZ (MXCSR bit 15) flushes
// subnormal results to zero, DAZ (bit 6) reads subnormal inputs as zero. Hosts switch them on per
// thread, at any time; on processors without an MXCSR the tests skip. For equations with normal (or
// zero) coefficients whose exact roots have magnitudes in [2^-1000, 2^1000], or that have no real
// root, the count must be exact and each root within 4 ulps of the quad reference; in the tame
// range the bits must be those computed without flushing; and the batch solver must give what the
// scalar one gives, flushing or not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/quad_reference.h"
#include "reference/quadratic_categories.h"
#include "support/case_names.h"
#include "support/quadratic_outcomes.h"
#include "support/scoped_flush.h"
#include "support/solver_contract.h"
#include "zvmf_double.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Category;
using zvmf_test::Coefficients;
using zvmf_test::Equations;
using zvmf_test::kCategories;
using zvmf_test::kDenormalsAreZero;
using zvmf_test::kFlushToZero;
using zvmf_test::Quad;
using zvmf_test::Random;
using zvmf_test::ScopedFlush;

constexpr int kEquationsPerCategory = 20000;

struct FlushMode {
  const char* name;
  unsigned mxcsr_bits;
};

constexpr FlushMode kFlushModes[] = {{"Ftz", kFlushToZero},
                                     {"Daz", kDenormalsAreZero},
                                     {"FtzDaz", kFlushToZero | kDenormalsAreZero}};

bool NormalOrZero(double c) { return c == 0.0 || ZvMfDouble::is_normal(c); }

// Roots in [2^-1000, 2^1000] in magnitude, or none: the equations whose results flushing must not
// change beyond the ulp bound.
bool RootsInFlushSafeRange(const zvmf_test::QuadraticReference& reference) {
  if (reference.count == 0) return true;
  if (reference.count != 2) return false;
  for (const Quad root : {reference.x1.value, reference.x2.value}) {
    const Quad magnitude = fabsq(root);
    if (magnitude < scalbnq(1, -1000) || magnitude > scalbnq(1, 1000)) return false;
  }
  return true;
}

// Normal or zero coefficients of the reference categories and of the whole exponent range with
// roots in the flush-safe range; `tame` marks those of the tame categories.
struct FlushCase {
  Equations equations;
  std::vector<zvmf_test::QuadraticReference> references;
  std::vector<bool> tame;
};

const FlushCase& FlushCases() {
  static const FlushCase cases = [] {
    FlushCase made;
    const auto add = [&made](const Coefficients& c, bool tame) {
      if (!NormalOrZero(c.c0) || !NormalOrZero(c.c1) || !NormalOrZero(c.c2) || c.c2 == 0.0) return;
      const auto reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
      if (!RootsInFlushSafeRange(reference)) return;
      made.equations.Add(c.c0, c.c1, c.c2);
      made.references.push_back(reference);
      made.tame.push_back(tame);
    };
    for (const Category& category : kCategories) {
      Random random(category.seed);
      for (int i = 0; i < kEquationsPerCategory; ++i) add(category.generate(random), category.tame);
    }
    Random random(0x5EED0F75);
    for (int i = 0; i < 4 * kEquationsPerCategory; ++i) {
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

class FlushSubnormalsTest : public testing::TestWithParam<FlushMode> {
 protected:
  void SetUp() override {
    if (!zvmf_test::kHasMxcsr) GTEST_SKIP() << zvmf_test::kNoMxcsr;
  }
};

TEST_P(FlushSubnormalsTest, CountsExactAndRootsWithinTheBound) {
  const FlushCase& cases = FlushCases();
  ASSERT_GT(cases.equations.size(), std::size_t{100000});
  std::vector<zvmf_test::Outcome> flushed(cases.equations.size());
  {
    const ScopedFlush flush(GetParam().mxcsr_bits);
    flushed = zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, cases.equations, false);
  }
  int failures = 0;
  for (std::size_t i = 0; i < flushed.size() && failures < 10; ++i) {
    const auto& reference = cases.references[i];
    const double x1 = from_bits(flushed[i].x1);
    const double x2 = from_bits(flushed[i].x2);
    const bool right =
        flushed[i].n == reference.count &&
        (reference.count == 0 ||
         (zvmf_test::UlpError(x1, reference.x1) <= zvmf_test::kQuadraticRootUlpBound &&
          zvmf_test::UlpError(x2, reference.x2) <= zvmf_test::kQuadraticRootUlpBound));
    if (right) continue;
    ++failures;
    ADD_FAILURE() << std::hexfloat << "c0 = " << cases.equations.c0[i]
                  << ", c1 = " << cases.equations.c1[i] << ", c2 = " << cases.equations.c2[i]
                  << ": n = " << flushed[i].n << " (exact " << reference.count << "), x1 = " << x1
                  << ", x2 = " << x2 << ", reference " << reference.x1.rounded << ", "
                  << reference.x2.rounded;
  }
}

TEST_P(FlushSubnormalsTest, TameEquationsGiveTheUnflushedBits) {
  const FlushCase& cases = FlushCases();
  Equations tame;
  for (std::size_t i = 0; i < cases.equations.size(); ++i) {
    if (cases.tame[i])
      tame.Add(cases.equations.c0[i], cases.equations.c1[i], cases.equations.c2[i]);
  }
  ASSERT_GT(tame.size(), std::size_t{10000});
  const auto unflushed = zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, tame, false);
  const ScopedFlush flush(GetParam().mxcsr_bits);
  const auto flushed = zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, tame, false);
  zvmf_test::ExpectSameOutcomes(tame, unflushed, flushed);
}

// Every path, subnormal and non-finite coefficients included: whatever the scalar solver makes of
// them under flushing, the batch solver makes the same.
TEST_P(FlushSubnormalsTest, BatchGivesWhatSolveGives) {
  static const Equations equations = zvmf_test::SolverPathEquations(2000);
  const ScopedFlush flush(GetParam().mxcsr_bits);
  const auto expected = zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, equations, false);
  for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
    zvmf_test::ExpectSameOutcomes(
        equations, expected,
        zvmf_test::SolveBatch(&ZvMfQuadraticEquation::solve_batch, equations, offset, false));
  }
}

// Two real roots of finite coefficients that are not NaN come back in ascending order, also where
// flushing turns a subnormal coefficient into zero on its way into range (where the roots may
// turn NaN): the last equation's c2 is scaled by 2^8 first, which FTZ flushes, and its roots once
// came back as +inf before a finite x2.
TEST_P(FlushSubnormalsTest, RootsOfFiniteCoefficientsComeBackInOrder) {
  Equations equations = zvmf_test::SolverPathEquations(2000);
  equations.Add(0x1.23ff4b5f87bbap-239, -0x1.97716e561e736p-620, 0x0.003589c92a49ap-1022);
  const ScopedFlush flush(GetParam().mxcsr_bits);
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const double c0 = equations.c0[i], c1 = equations.c1[i], c2 = equations.c2[i];
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(c2)) continue;
    int n = 0;
    double x1 = 0.0, x2 = 0.0;
    ZvMfQuadraticEquation::solve(c0, c1, c2, n, x1, x2);
    if (n != 2 || std::isnan(x1) || std::isnan(x2)) continue;
    EXPECT_LE(x1, x2) << std::hexfloat << "c0 = " << c0 << ", c1 = " << c1 << ", c2 = " << c2;
  }
}

// Whether the arithmetic reads x as zero. Out of line and through a volatile, so that the
// comparison cannot move before the change of MXCSR, which the compiler does not see as its input.
__attribute__((noinline)) bool ReadsAsZero(double x) {
  const volatile double read = x;
  return read == 0.0;
}

// c2 x^2 = 0 with a subnormal c2: a thread that reads subnormals as zero (DAZ) solves 0 = 0, every
// x; otherwise the double root is +-0, the sign that c2's sign gives -0.5 c1 / c2, also where FTZ
// would flush c2 scaled by anything. Whether DAZ is in effect is asked of the arithmetic itself,
// since valgrind, for one, runs the program without it.
TEST_P(FlushSubnormalsTest, OnlyASubnormalQuadraticTermGivesTheDoubleRootZero) {
  for (const double c2 : {0x1p-1074, -0x1p-1074, 0x1.8p-1030}) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << "c2 = " << c2);
    int n = 0;
    double x1 = 1.0, x2 = 1.0;
    bool reads_subnormals_as_zero = false;
    {
      const ScopedFlush flush(GetParam().mxcsr_bits);
      reads_subnormals_as_zero = ReadsAsZero(c2);
      ZvMfQuadraticEquation::solve(0.0, 0.0, c2, n, x1, x2);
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
// c0 / -c1, is subnormal, each in a block beside equations that are rescaled. A thread that reads
// subnormals as zero but keeps subnormal results (DAZ alone) gets that root as the unflushed
// solvers give it, the correctly rounded one: nothing multiplies it by 2^0 after the division,
// which would read it as zero.
TEST_P(FlushSubnormalsTest, DominantLinearTermKeepsItsSubnormalRoot) {
  if ((GetParam().mxcsr_bits & kFlushToZero) != 0) {
    GTEST_SKIP() << "FTZ flushes the subnormal root itself";
  }
  Equations equations;
  for (int i = 0; i < 16; ++i) {
    if (i % 2 == 0) {
      equations.Add(0x1.8p-1000, i % 4 == 0 ? 0x1p70 : -0x1p70, 1.0 + i);
    } else {
      equations.Add(0x1.4p-300, -0x1.2p-150 * i, 0x1p-300);
    }
  }
  const auto unflushed = zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, equations, false);
  for (std::size_t i = 0; i < equations.size(); i += 2) {
    const auto reference =
        zvmf_test::SolveQuadraticReference(equations.c0[i], equations.c1[i], equations.c2[i]);
    const std::uint64_t small_root = equations.c1[i] > 0 ? unflushed[i].x2 : unflushed[i].x1;
    const double reference_root = equations.c1[i] > 0 ? reference.x2.rounded : reference.x1.rounded;
    ASSERT_EQ(unflushed[i].n, 2);
    ASSERT_TRUE(std::fpclassify(reference_root) == FP_SUBNORMAL) << std::hexfloat << reference_root;
    EXPECT_EQ(small_root, bits(reference_root)) << std::hexfloat << reference_root;
  }
  const ScopedFlush flush(GetParam().mxcsr_bits);
  zvmf_test::ExpectSameOutcomes(
      equations, unflushed, zvmf_test::SolveEach(&ZvMfQuadraticEquation::solve, equations, false));
  zvmf_test::ExpectSameOutcomes(
      equations, unflushed,
      zvmf_test::SolveBatch(&ZvMfQuadraticEquation::solve_batch, equations, 0, false));
}

INSTANTIATE_TEST_SUITE_P(Modes, FlushSubnormalsTest, testing::ValuesIn(kFlushModes), NameMember());

}  // namespace

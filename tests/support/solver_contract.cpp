/*
 * Runs the quadratic solver on one equation and judges what it gave, turning each broken rule into
 * a line of text. SolveQuadraticCounted seeds the outputs with sentinels and counts failed checks
 * through a hook, and its outcome goes with the same coefficients to CheckQuadraticContract, which
 * returns the verdict. The judge branches on c2 = 0, where ExpectedLinear supplies the answer,
 * then on finite coefficients, where the quad reference does, and last on non-finite ones. The
 * failure count passes through one file-level counter, so two counted solves must not overlap.
 */
#include "support/solver_contract.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "reference/quad_reference.h"
#include "support/double_bits.h"
#include "support/hooks.h"
#include "support/sentinels.h"
#include "zvmf_quadratic_equation.h"

namespace zvmf_test {
namespace {

// A plain int, because the hook is a bare function pointer and has no object to count into.
int failed_checks = 0;
void CountFailedCheck(const char*, int) { ++failed_checks; }

// Compares encodings, so that a sentinel would match itself even if it were a NaN, and a written
// zero of the other sign would not pass for it.
bool Untouched(double root) { return bits(root) == kUntouchedBits; }

// Bit for bit, except that any NaN matches any NaN.
bool Same(double computed, double expected) {
  // Comparing bits keeps 0.0 and -0.0 apart, which == would treat as equal.
  return std::isnan(expected) ? std::isnan(computed) : bits(computed) == bits(expected);
}

// Collects the violations of one outcome, each a line of text.
class Violations {
 public:
  explicit Violations(std::vector<std::string>& lines) : lines_(lines) {}

  // The implicit this is argument 1 of a member function, so the format string is argument 3 and
  // its values start at 4.
  __attribute__((format(printf, 3, 4))) void Require(bool condition, const char* format, ...) {
    if (condition) return;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 255 characters is cut off and still terminated, so a long message loses its end
    // but not its entry.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    lines_.push_back(text);
  }

 private:
  std::vector<std::string>& lines_;
};

void CheckFailedChecks(Violations& violations, int failed, int expected) {
  violations.Require(failed == expected, "%d failed checks reported, %d expected", failed,
                     expected);
}

// A root of two against its reference: within the bound (or the largest double for a root just
// beyond it), and a zero root, or a zero result, with the sign of the reference's.
double CheckRoot(Violations& violations, const char* which, double computed,
                 const ReferenceRoot& exact, double ulp_bound) {
  const double error = UlpError(computed, exact);
  violations.Require(error <= ulp_bound || IsLargestDoubleForRootJustBeyond(computed, exact),
                     "%s root %a is %g ulps from %a (bound %g)", which, computed, error,
                     exact.rounded, ulp_bound);
  // A computed zero counts here even when the exact root is tiny but not zero: it then needs that
  // root's sign. An exact zero in turn demands a computed zero, however small the error.
  const bool zero_involved = computed == 0.0 || exact.value == 0;
  violations.Require(
      !zero_involved || (computed == 0.0 && std::signbit(computed) == std::signbit(exact.rounded)),
      "%s root %a, exact root %a: the sign of a zero", which, computed, exact.rounded);
  return error;
}

}  // namespace

LinearExpectation ExpectedLinear(double c0, double c1) {
  LinearExpectation expected;
  if (std::isfinite(c0) && std::isfinite(c1)) {
    const LinearReference reference = SolveLinearReference(c0, c1);
    expected.n = reference.count;
    expected.root = reference.root.rounded;
  } else {
    // An infinite or NaN c1 compares unequal to zero and gives one root; c0 = inf with c1 = 0
    // gives none.
    expected.n = Quad(c1) == 0 ? (Quad(c0) == 0 ? -1 : 0) : 1;
    // With a non-finite operand the quotient is a zero, an infinity or a NaN, so the conversion to
    // double rounds nothing: c0 = 1, c1 = inf gives -0.0.
    expected.root = static_cast<double>(-(Quad(c0) / Quad(c1)));
  }
  // Each bool adds 0 or 1: c0 = inf, c1 = 1 gives one for c0 and one for the root -inf, 2 in all.
  expected.failed_checks =
      !std::isfinite(c0) + !std::isfinite(c1) + (expected.n == 1 && !std::isfinite(expected.root));
  return expected;
}

QuadraticOutcome SolveQuadraticCounted(double c0, double c1, double c2) {
  QuadraticOutcome outcome{kUntouchedCount, from_bits(kUntouchedBits), from_bits(kUntouchedBits),
                           0};
  failed_checks = 0;
  {
    // The inner block removes the hook before the count is read.
    const ScopedHook hook(&CountFailedCheck);
    ZvMfQuadraticEquation::solve(c0, c1, c2, outcome.n, outcome.x1, outcome.x2);
  }
  outcome.failed_checks = failed_checks;
  return outcome;
}

QuadraticVerdict CheckQuadraticContract(double c0, double c1, double c2,
                                        const QuadraticOutcome& outcome, double ulp_bound) {
  QuadraticVerdict verdict;
  Violations violations(verdict.violations);
  const double x1 = outcome.x1;
  const double x2 = outcome.x2;
  const int non_finite = !std::isfinite(c0) + !std::isfinite(c1) + !std::isfinite(c2);

  // True for -0.0 as well, and tested before finiteness, so an infinite c0 or c1 is still judged
  // by the linear rules.
  if (c2 == 0.0) {
    const LinearExpectation linear = ExpectedLinear(c0, c1);
    violations.Require(outcome.n == linear.n, "count %d, linear count %d", outcome.n, linear.n);
    if (linear.n == 1) {
      violations.Require(Same(x1, linear.root), "linear root %a, expected %a", x1, linear.root);
    } else {
      violations.Require(Untouched(x1), "x1 = %a written without a root", x1);
    }
    violations.Require(Untouched(x2), "x2 = %a written in the linear case", x2);
    // Both solvers check c0 and c1, so a bad one counts twice: c0 = inf, c1 = 1, c2 = 0 expects 1
    // + 2 = 3.
    CheckFailedChecks(violations, outcome.failed_checks, non_finite + linear.failed_checks);
    return verdict;
  }

  if (non_finite == 0) {
    const QuadraticReference reference = SolveQuadraticReference(c0, c1, c2);
    violations.Require(outcome.n == reference.count, "count %d, exact count %d", outcome.n,
                       reference.count);
    // Roots are measured only when both counts are 2; otherwise one side has no roots to compare.
    if (outcome.n == 2 && reference.count == 2) {
      verdict.roots_measured = true;
      verdict.worst_ulp = std::max(CheckRoot(violations, "smaller", x1, reference.x1, ulp_bound),
                                   CheckRoot(violations, "larger", x2, reference.x2, ulp_bound));
      violations.Require(x1 <= x2, "roots %a and %a out of order", x1, x2);
    } else {
      violations.Require(Untouched(x1) && Untouched(x2), "roots %a and %a written without two", x1,
                         x2);
    }
    verdict.distinct = reference.distinct;
    // Written as !(x2 > x1) so that equal roots and NaNs count too. Distinct exact roots that
    // round to the same double thus expect one failed check.
    CheckFailedChecks(violations, outcome.failed_checks, verdict.distinct && !(x2 > x1));
    return verdict;
  }

  const bool any_nan = std::isnan(c0) || std::isnan(c1) || std::isnan(c2);
  violations.Require(any_nan ? outcome.n == 0 : outcome.n == 0 || outcome.n == 2,
                     "count %d for non-finite coefficients", outcome.n);
  if (outcome.n != 2) {
    violations.Require(Untouched(x1) && Untouched(x2), "roots %a and %a written without two", x1,
                       x2);
  }
  verdict.distinct = outcome.n == 2;
  // c1 = inf with finite c0 and c2 expects 2, or 3 when two roots are stored without increasing.
  CheckFailedChecks(violations, outcome.failed_checks,
                    2 * non_finite + (verdict.distinct && !(x2 > x1)));
  return verdict;
}

}  // namespace zvmf_test

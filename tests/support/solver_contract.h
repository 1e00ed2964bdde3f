// The contract of the solvers, decided from the coefficients alone: the root counts, the roots
// against the quad reference, the signs of zero roots, the order of the roots, the out-parameters
// the count does not cover, and how often the checks fail. The reference test, the fuzzer and the
// accuracy report judge the quadratic solver by this one definition.
#ifndef ZVMF_TESTS_SUPPORT_SOLVER_CONTRACT_H
#define ZVMF_TESTS_SUPPORT_SOLVER_CONTRACT_H

#include <string>
#include <vector>

namespace zvmf_test {

// How close the quadratic roots must lie to the exact ones, in ulps of the exact root (2^-1074
// for subnormal roots), where no tighter bound is known. With u = 2^-53, each rounded step adds a
// relative error of at most u: the discriminant carries at most 2u (b^2 - c0 c2 without
// cancellation, or 4u where the plain difference is used next to the cancellation threshold, of
// which its square root keeps half), its square root one more u, the sum q = B + sign(B) sqrt(D)
// one more, and each root's quotient one more: at most 4u in all, and an ulp is at least u
// relative.
constexpr double kQuadraticRootUlpBound = 4.0;

// What the linear solver must give for c0 + c1 x = 0: the count by comparisons of the
// coefficients, the root -(c0 / c1) rounded once (from the reference for finite coefficients), and
// the failed checks: one per non-finite coefficient and one for a non-finite root.
struct LinearExpectation {
  int n;
  double root;
  int failed_checks;
};

LinearExpectation ExpectedLinear(double c0, double c1);

// What one call of ZvMfQuadraticEquation::solve gave: the count, the roots (holding
// kUntouchedBits where they were not written) and the number of failed checks.
struct QuadraticOutcome {
  int n;
  double x1;
  double x2;
  int failed_checks;
};

// Solves c0 + c1 x + c2 x^2 = 0 with the sentinels of support/sentinels.h in the out-parameters
// and a counting hook installed; the previous hook is restored.
QuadraticOutcome SolveQuadraticCounted(double c0, double c1, double c2);

struct QuadraticVerdict {
  std::vector<std::string> violations;  // empty when the outcome keeps the contract
  bool roots_measured = false;          // two roots were measured against the reference
  double worst_ulp = 0.0;               // the larger ulp error of the measured roots
  // Whether the solver stored two distinct roots, after which it checks x2 > x1.
  bool distinct = false;
};

// Judges `outcome` for c0 + c1 x + c2 x^2 = 0, any coefficients, with two roots allowed
// `ulp_bound` ulps from the exact ones.
//   - c2 = 0: the linear solver's answer (ExpectedLinear) in x1, after the quadratic solver's own
//     finiteness checks; x2 unwritten.
//   - Finite coefficients: the exact count; two roots within the bound, ascending, zero roots with
//     the sign of the reference's; no root written without two; the order check fails only for
//     two distinct roots that do not come out increasing.
//   - A non-finite coefficient: the three finiteness checks fail, and the discriminant's again for
//     the same values. A NaN gives no root; an infinity makes the discriminant infinite or NaN,
//     never zero, so that two stored roots are two distinct ones.
QuadraticVerdict CheckQuadraticContract(double c0, double c1, double c2,
                                        const QuadraticOutcome& outcome, double ulp_bound);

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_SOLVER_CONTRACT_H

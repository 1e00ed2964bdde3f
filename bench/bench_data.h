// The inputs of every benchmark, generated once from fixed seeds so that all implementations see
// the same values in the same order. A batch is large enough that a branch predictor cannot learn
// the outcomes of data-dependent branches from one pass to the next.
#ifndef ZVMF_BENCH_BENCH_DATA_H
#define ZVMF_BENCH_BENCH_DATA_H

#include <cstddef>
#include <vector>

namespace zvmf_bench {

constexpr std::size_t kBatchSize = std::size_t{1} << 16;

// c0 + c1 x + c2 x^2 = 0, with c2 nonzero.
struct QuadraticEquation {
  double c0;
  double c1;
  double c2;
};

// What a solver reports: the root count n and, when n is 2, the roots x1 <= x2.
struct QuadraticRoots {
  int n;
  double x1;
  double x2;
};

enum class QuadraticDataSet {
  // Coefficients uniform in (-1, 1): about half of the equations have no real root, and a branch on
  // the sign of the discriminant cannot be predicted.
  kUniform,
  // Coefficients of magnitude 2^-4 to 2^4, random signs, with two real roots well apart: c0 c2 is
  // at most 0.4 (c1 / 2)^2, so the discriminant does not cancel.
  kWellConditioned,
  // Two roots r and r (1 + delta), delta from 2^-50 to 2^-8, the coefficients rounded from them:
  // the discriminant cancels. Where delta is below about 2^-26 the rounding of the coefficients
  // decides whether the exact equation has two nearly equal roots or none.
  kNearlyDoubleRoots,
  // Coefficients with random significands, signs and binary exponents anywhere from -1022 to 1023:
  // the products of the discriminant overflow or underflow unless the equation is rescaled.
  kWholeExponentRange,
  // Each equation drawn at random from one of the three sets above.
  kMix,
  // As kWholeExponentRange, with binary exponents down to -1074: about 1 equation in 14 has a
  // subnormal coefficient.
  kWithSubnormals,
};

constexpr QuadraticDataSet kQuadraticDataSets[] = {QuadraticDataSet::kUniform,
                                                   QuadraticDataSet::kWellConditioned,
                                                   QuadraticDataSet::kNearlyDoubleRoots,
                                                   QuadraticDataSet::kWholeExponentRange,
                                                   QuadraticDataSet::kMix,
                                                   QuadraticDataSet::kWithSubnormals};

const char* quadratic_data_set_name(QuadraticDataSet data_set);

// kBatchSize equations of the data set; the same object on every call.
const std::vector<QuadraticEquation>& quadratic_equations(QuadraticDataSet data_set);

// The same equations as three arrays of coefficients, as a batch solver takes them.
struct QuadraticCoefficientArrays {
  std::vector<double> c0;
  std::vector<double> c1;
  std::vector<double> c2;
};
const QuadraticCoefficientArrays& quadratic_coefficient_arrays(QuadraticDataSet data_set);

// The fraction of equations of the data set for which `roots` (one entry per equation) holds the
// root count of the exact equation and, where it has two real roots, both within 4 ulps of the
// exact ones (a root beyond the double range may be infinite). The exact roots are computed in
// quadruple precision, in which the discriminant of double coefficients is exact.
double fraction_correct(QuadraticDataSet data_set, const std::vector<QuadraticRoots>& roots);

// Arguments of the tolerance tests, a third each, in random order: pairs that agree within the
// absolute tolerance; pairs of magnitude 1 to 2^20 that agree only within the relative one; pairs
// of that magnitude that agree within neither.
struct TolerancePairs {
  std::vector<double> a;
  std::vector<double> b;
  double absolute_tolerance;
  double relative_tolerance;
};

// kBatchSize pairs; the same object on every call.
const TolerancePairs& tolerance_pairs();

}  // namespace zvmf_bench

#endif  // ZVMF_BENCH_BENCH_DATA_H

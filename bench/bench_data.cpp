#include "bench_data.h"

#include <quadmath.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

namespace zvmf_bench {
namespace {

using Quad = __float128;

// The roots of an equation, exact to far below a double ulp.
struct ExactRoots {
  int n;
  Quad x1;
  Quad x2;
};

struct QuadraticBatch {
  std::vector<QuadraticEquation> equations;
  std::vector<ExactRoots> exact_roots;
};

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }
  int uniform_int(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine_);
  }
  double sign() { return uniform_int(0, 1) == 0 ? 1.0 : -1.0; }
  // Magnitude 2^u, u uniform in [low_exponent, high_exponent), with a random sign.
  double signed_log_uniform(double low_exponent, double high_exponent) {
    return sign() * std::exp2(uniform(low_exponent, high_exponent));
  }

 private:
  std::mt19937_64 engine_;
};

// In quadruple precision the products of double coefficients are exact and the discriminant is
// rounded once, so its sign is that of the exact discriminant.
ExactRoots exact_roots(const QuadraticEquation& equation) {
  const Quad c0 = equation.c0, c1 = equation.c1, c2 = equation.c2;
  const Quad half_linear = c1 * static_cast<Quad>(-0.5);
  const Quad discriminant = half_linear * half_linear - c0 * c2;
  if (discriminant < 0) return {0, 0, 0};
  if (discriminant == 0) return {2, half_linear / c2, half_linear / c2};
  const Quad root = sqrtq(discriminant);
  const Quad q = half_linear >= 0 ? half_linear + root : half_linear - root;
  const Quad by_q = c0 / q, by_c2 = q / c2;
  return {2, std::min(by_q, by_c2), std::max(by_q, by_c2)};
}

QuadraticEquation uniform_equation(RandomSource& random) {
  for (;;) {
    const QuadraticEquation equation{random.uniform(-1, 1), random.uniform(-1, 1),
                                     random.uniform(-1, 1)};
    if (equation.c2 != 0.0) return equation;
  }
}

QuadraticEquation well_conditioned_equation(RandomSource& random) {
  for (;;) {
    const QuadraticEquation equation{random.signed_log_uniform(-4, 4),
                                     random.signed_log_uniform(-4, 4),
                                     random.signed_log_uniform(-4, 4)};
    const double half_linear = equation.c1 * 0.5;
    if (equation.c0 * equation.c2 <= 0.4 * half_linear * half_linear) return equation;
  }
}

QuadraticEquation nearly_double_roots_equation(RandomSource& random) {
  const double root = random.signed_log_uniform(-4, 4);
  const double other_root = root * (1.0 + std::exp2(-random.uniform(8, 50)));
  const double c2 = random.signed_log_uniform(-4, 4);
  return {c2 * root * other_root, -c2 * (root + other_root), c2};
}

QuadraticEquation whole_exponent_range_equation(RandomSource& random) {
  const auto coefficient = [&random] {
    return random.sign() * std::ldexp(random.uniform(1, 2), random.uniform_int(-1022, 1023));
  };
  const double c0 = coefficient(), c1 = coefficient(), c2 = coefficient();
  return {c0, c1, c2};
}

QuadraticBatch make_batch(QuadraticEquation (*make_equation)(RandomSource&), std::uint64_t seed) {
  RandomSource random(seed);
  QuadraticBatch batch;
  batch.equations.reserve(kBatchSize);
  batch.exact_roots.reserve(kBatchSize);
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    batch.equations.push_back(make_equation(random));
    batch.exact_roots.push_back(exact_roots(batch.equations.back()));
  }
  return batch;
}

QuadraticBatch make_mix(const std::array<const QuadraticBatch*, 3>& parts, std::uint64_t seed) {
  RandomSource random(seed);
  QuadraticBatch batch;
  batch.equations.reserve(kBatchSize);
  batch.exact_roots.reserve(kBatchSize);
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    const QuadraticBatch& part = *parts[static_cast<std::size_t>(random.uniform_int(0, 2))];
    batch.equations.push_back(part.equations[i]);
    batch.exact_roots.push_back(part.exact_roots[i]);
  }
  return batch;
}

const QuadraticBatch& batch(QuadraticDataSet data_set) {
  static const std::array<QuadraticBatch, 5> batches = [] {
    std::array<QuadraticBatch, 5> made;
    made[0] = make_batch(uniform_equation, 6);
    made[1] = make_batch(well_conditioned_equation, 1);
    made[2] = make_batch(nearly_double_roots_equation, 2);
    made[3] = make_batch(whole_exponent_range_equation, 3);
    made[4] = make_mix({&made[1], &made[2], &made[3]}, 4);
    return made;
  }();
  return batches[static_cast<std::size_t>(data_set)];
}

// Within 4 ulps of the exact root; an ulp is at least the smallest subnormal. A root beyond the
// double range may come back infinite.
bool is_close(double root, Quad exact) {
  if (std::isnan(root)) return false;
  if (std::isinf(root)) return fabsq(exact) > DBL_MAX && (root > 0) == (exact > 0);
  const Quad ulp = ldexpq(1, std::max(ilogbq(exact), DBL_MIN_EXP - 2) - (DBL_MANT_DIG - 1));
  return fabsq(static_cast<Quad>(root) - exact) <= 4 * ulp;
}

}  // namespace

const char* quadratic_data_set_name(QuadraticDataSet data_set) {
  switch (data_set) {
    case QuadraticDataSet::kUniform:
      return "uniform";
    case QuadraticDataSet::kWellConditioned:
      return "well_conditioned";
    case QuadraticDataSet::kNearlyDoubleRoots:
      return "nearly_double_roots";
    case QuadraticDataSet::kWholeExponentRange:
      return "whole_exponent_range";
    case QuadraticDataSet::kMix:
      return "mix";
  }
  return "unknown";
}

const std::vector<QuadraticEquation>& quadratic_equations(QuadraticDataSet data_set) {
  return batch(data_set).equations;
}

const QuadraticCoefficientArrays& quadratic_coefficient_arrays(QuadraticDataSet data_set) {
  static const std::array<QuadraticCoefficientArrays, 5> arrays = [] {
    std::array<QuadraticCoefficientArrays, 5> made;
    for (const QuadraticDataSet set : kQuadraticDataSets) {
      QuadraticCoefficientArrays& coefficients = made[static_cast<std::size_t>(set)];
      for (const QuadraticEquation& equation : quadratic_equations(set)) {
        coefficients.c0.push_back(equation.c0);
        coefficients.c1.push_back(equation.c1);
        coefficients.c2.push_back(equation.c2);
      }
    }
    return made;
  }();
  return arrays[static_cast<std::size_t>(data_set)];
}

double fraction_correct(QuadraticDataSet data_set, const std::vector<QuadraticRoots>& roots) {
  const std::vector<ExactRoots>& exact = batch(data_set).exact_roots;
  std::size_t correct = 0;
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    if (roots[i].n != exact[i].n) continue;
    if (exact[i].n == 2 &&
        !(is_close(roots[i].x1, exact[i].x1) && is_close(roots[i].x2, exact[i].x2))) {
      continue;
    }
    ++correct;
  }
  return static_cast<double>(correct) / static_cast<double>(kBatchSize);
}

const TolerancePairs& tolerance_pairs() {
  static const TolerancePairs pairs = [] {
    TolerancePairs made;
    made.absolute_tolerance = 1e-12;
    made.relative_tolerance = 1e-9;
    RandomSource random(5);
    for (std::size_t i = 0; i < kBatchSize; ++i) {
      double a, b;
      switch (random.uniform_int(0, 2)) {
        case 0:  // within the absolute tolerance
          a = random.signed_log_uniform(-20, 20);
          b = a + made.absolute_tolerance * random.uniform(-1, 1);
          break;
        case 1:  // beyond the absolute tolerance, within the relative one
          a = random.signed_log_uniform(0, 20);
          b = a * (1.0 + random.sign() * made.relative_tolerance * random.uniform(0.01, 0.9));
          break;
        default:  // beyond both
          a = random.signed_log_uniform(0, 20);
          b = a * (1.0 + random.sign() * made.relative_tolerance * random.uniform(2, 1000));
          break;
      }
      made.a.push_back(a);
      made.b.push_back(b);
    }
    return made;
  }();
  return pairs;
}

}  // namespace zvmf_bench

/*
 * Builds the benchmark inputs from fixed seeds and grades solver answers against exact references.
 * Each generator turns draws from a seeded Random into one equation, and make_batch stores it
 * beside its quad-precision solution under the same index. batch() holds the six sets in a static
 * built on first use. The equation accessors hand out its data or copies rearranged by
 * coefficient, and fraction_correct looks answers up by that same index, so roots must arrive in
 * equation order.
 */
#include "bench_data.h"

#include <array>
#include <cstdint>

#include "reference/quad_reference.h"
#include "support/seeded_random.h"
#include "support/solver_contract.h"

namespace zvmf_bench {
namespace {

using zvmf_test::QuadraticReference;
using zvmf_test::Random;

// Parallel vectors: references[i] solves equations[i], so both must grow together and keep the
// same order.
struct QuadraticBatch {
  std::vector<QuadraticEquation> equations;
  std::vector<QuadraticReference> references;
};

// The braces evaluate their initializers left to right, so the draws go to c0, c1, c2 in that
// order and the seed fixes the batch. A zero c2 would not be a quadratic, so all three are drawn
// again.
QuadraticEquation uniform_equation(Random& random) {
  for (;;) {
    const QuadraticEquation equation{random.Uniform(-1, 1), random.Uniform(-1, 1),
                                     random.Uniform(-1, 1)};
    if (equation.c2 != 0.0) return equation;
  }
}

QuadraticEquation well_conditioned_equation(Random& random) {
  for (;;) {
    const QuadraticEquation equation{random.SignedLogUniform(2, -4, 4),
                                     random.SignedLogUniform(2, -4, 4),
                                     random.SignedLogUniform(2, -4, 4)};
    const double half_linear = equation.c1 * 0.5;
    // Opposite signs of c0 and c2 pass at once, their product being negative. With c1 = 2 the
    // limit is 0.4: c0 = c2 = 0.5 gives 0.25 and is kept, c0 = c2 = 1 is redrawn.
    if (equation.c0 * equation.c2 <= 0.4 * half_linear * half_linear) return equation;
  }
}

QuadraticEquation nearly_double_roots_equation(Random& random) {
  const double root = random.SignedLogUniform(2, -4, 4);
  const double other_root = root * (1.0 + random.LogUniform(2, -50, -8));
  const double c2 = random.SignedLogUniform(2, -4, 4);
  // Expands c2 (x - root)(x - other_root). For c2 = 1, root = 1 and a gap of 2^-8 this gives c0 =
  // 1.00390625 and c1 = -2.00390625.
  return {c2 * root * other_root, -c2 * (root + other_root), c2};
}

QuadraticEquation whole_exponent_range_equation(Random& random) {
  return {random.Normal(-1022, 1023), random.Normal(-1022, 1023), random.Normal(-1022, 1023)};
}

// Exponents below -1022 round to subnormal doubles (never to zero from -1074 on).
QuadraticEquation with_subnormals_equation(Random& random) {
  const double c0 = static_cast<double>(random.Scaled(-1074, 1023));
  const double c1 = static_cast<double>(random.Scaled(-1074, 1023));
  const double c2 = static_cast<double>(random.Scaled(-1074, 1023));
  return {c0, c1, c2};
}

// One generator runs through the whole batch, so changing how many draws an equation takes changes
// every equation after it.
QuadraticBatch make_batch(QuadraticEquation (*make_equation)(Random&), std::uint64_t seed) {
  Random random(seed);
  QuadraticBatch batch;
  batch.equations.reserve(kBatchSize);
  batch.references.reserve(kBatchSize);
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    const QuadraticEquation equation = make_equation(random);
    batch.equations.push_back(equation);
    batch.references.push_back(
        zvmf_test::SolveQuadraticReference(equation.c0, equation.c1, equation.c2));
  }
  return batch;
}

QuadraticBatch make_mix(const std::array<const QuadraticBatch*, 3>& parts, std::uint64_t seed) {
  Random random(seed);
  QuadraticBatch batch;
  batch.equations.reserve(kBatchSize);
  batch.references.reserve(kBatchSize);
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    // The chosen part supplies its own entry i, and the reference is copied with the equation, so
    // nothing is solved again.
    const QuadraticBatch& part = *parts[static_cast<std::size_t>(random.Int(0, 2))];
    batch.equations.push_back(part.equations[i]);
    batch.references.push_back(part.references[i]);
  }
  return batch;
}

// The first call for any set builds all six, references included, so it belongs outside timed
// code. The enumerator's value is the index, so the order here must follow QuadraticDataSet.
const QuadraticBatch& batch(QuadraticDataSet data_set) {
  static const std::array<QuadraticBatch, 6> batches = [] {
    std::array<QuadraticBatch, 6> made;
    made[0] = make_batch(uniform_equation, 6);
    made[1] = make_batch(well_conditioned_equation, 1);
    made[2] = make_batch(nearly_double_roots_equation, 2);
    made[3] = make_batch(whole_exponent_range_equation, 3);
    // Reads the three batches through pointers, so they must be filled before this step.
    made[4] = make_mix({&made[1], &made[2], &made[3]}, 4);
    made[5] = make_batch(with_subnormals_equation, 5);
    return made;
  }();
  return batches[static_cast<std::size_t>(data_set)];
}

// Within the library's bound of the exact root (zvmf_test::UlpError; a root beyond the double
// range may come back infinite).
bool is_close(double root, const zvmf_test::ReferenceRoot& exact) {
  return zvmf_test::UlpError(root, exact) <= zvmf_test::kQuadraticRootUlpBound;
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
    case QuadraticDataSet::kWithSubnormals:
      return "with_subnormals";
  }
  // Reached only by a value that is no enumerator; without a default case, compilers can warn when
  // a new one is not handled above.
  return "unknown";
}

const std::vector<QuadraticEquation>& quadratic_equations(QuadraticDataSet data_set) {
  return batch(data_set).equations;
}

const QuadraticCoefficientArrays& quadratic_coefficient_arrays(QuadraticDataSet data_set) {
  static const std::array<QuadraticCoefficientArrays, 6> arrays = [] {
    std::array<QuadraticCoefficientArrays, 6> made;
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

// Needs at least kBatchSize entries in roots.
double fraction_correct(QuadraticDataSet data_set, const std::vector<QuadraticRoots>& roots) {
  const std::vector<QuadraticReference>& exact = batch(data_set).references;
  std::size_t correct = 0;
  for (std::size_t i = 0; i < kBatchSize; ++i) {
    if (roots[i].n != exact[i].count) continue;
    // With no real roots the count alone decides, and x1 and x2 are not looked at.
    if (exact[i].count == 2 &&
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
    Random random(5);
    for (std::size_t i = 0; i < kBatchSize; ++i) {
      double a, b;
      switch (random.Int(0, 2)) {
        case 0:  // within the absolute tolerance
          a = random.SignedLogUniform(2, -20, 20);
          // Near 2^20 doubles lie about 1e-10 apart, so the offset rounds away and b equals a.
          b = a + made.absolute_tolerance * random.Uniform(-1, 1);
          break;
        case 1:  // beyond the absolute tolerance, within the relative one
          a = random.SignedLogUniform(2, 0, 20);
          // Since |a| is at least 1, the smallest difference is about 1e-11, still above the
          // absolute tolerance of 1e-12; the factor 0.9 keeps the largest clear of the relative
          // limit.
          b = a * (1.0 + made.relative_tolerance * random.SignedUniform(0.01, 0.9));
          break;
        default:  // beyond both
          a = random.SignedLogUniform(2, 0, 20);
          // Differences run from 2e-9 to 1e-6 of |a|, at least about twice the relative limit,
          // whichever of a and b it is scaled by.
          b = a * (1.0 + made.relative_tolerance * random.SignedUniform(2, 1000));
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

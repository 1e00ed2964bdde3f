// Bit-for-bit comparison of quadratic solvers: equations that take every path of the solver, what
// a solver gives for each of them (count, root bits, unwritten roots, hook calls), and a check that
// two solvers give the same.
#ifndef ZVMF_TESTS_SUPPORT_QUADRATIC_OUTCOMES_H
#define ZVMF_TESTS_SUPPORT_QUADRATIC_OUTCOMES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "quadratic/solver_types.h"
#include "reference/quadratic_categories.h"
#include "support/double_bits.h"
#include "support/hooks.h"
#include "support/sentinels.h"

namespace zvmf_test {

using zvmf_quadratic::SolveBatchFunction;
using zvmf_quadratic::SolveFunction;

// Coefficients in structure-of-arrays form, as the batch solver takes them.
struct Equations {
  std::vector<double> c0, c1, c2;

  void Add(double a, double b, double c) {
    c0.push_back(a);
    c1.push_back(b);
    c2.push_back(c);
  }
  std::size_t size() const { return c0.size(); }
};

// Values at the edges of the solver's paths: zeros, subnormals, the edges of the tame range
// [2^-250, 2^250], the largest finite double, infinities and NaN.
inline std::vector<double> EdgeValues() {
  const std::vector<double> magnitudes = {0.0,       0x1p-1074,
                                          0x1p-1022, 0x1.8p-1000,
                                          0x1p-251,  0x1p-250,
                                          0.5,       1.0,
                                          3.0,       0x1p250,
                                          0x1.fp250, 0x1p600,
                                          0x1p1023,  std::numeric_limits<double>::max(),
                                          kInf};
  std::vector<double> values;
  for (const double m : magnitudes) {
    values.push_back(m);
    values.push_back(-m);
  }
  values.push_back(kNaN);
  return values;
}

// Every triple of edge values, then `per_category` equations of each reference category, then
// as many with coefficients of random bits (NaNs and infinities among them), in an order that
// mixes the paths within every block of the batch solver.
inline Equations SolverPathEquations(int per_category) {
  Equations equations;
  const std::vector<double> edges = EdgeValues();
  for (const double c0 : edges) {
    for (const double c1 : edges) {
      for (const double c2 : edges) equations.Add(c0, c1, c2);
    }
  }
  std::vector<Random> generators;
  for (const Category& category : kCategories) generators.emplace_back(category.seed);
  Random bits_source(0x5EED00FF);
  for (int i = 0; i < per_category; ++i) {
    for (std::size_t k = 0; k < std::size(kCategories); ++k) {
      const Coefficients c = kCategories[k].generate(generators[k]);
      equations.Add(c.c0, c.c1, c.c2);
    }
    const double c0 = from_bits(bits_source.Bits());
    const double c1 = from_bits(bits_source.Bits());
    const double c2 = from_bits(bits_source.Bits());
    equations.Add(c0, c1, c2);
  }
  return equations;
}

// What a solver gave for one equation: the count, the root bits (kUntouchedBits where a root was
// not written) and the hook calls it made.
struct Outcome {
  int n = kUntouchedCount;
  std::uint64_t x1 = kUntouchedBits;
  std::uint64_t x2 = kUntouchedBits;
  std::vector<HookCall> hook_calls;
};

// Outcomes of the scalar solver, one call an equation; with
// record_hook, a recording hook is installed around each call.
inline std::vector<Outcome> SolveEach(SolveFunction solve, const Equations& equations,
                                      bool record_hook) {
  std::vector<Outcome> outcomes(equations.size());
  for (std::size_t i = 0; i < equations.size(); ++i) {
    double x1 = from_bits(kUntouchedBits), x2 = from_bits(kUntouchedBits);
    Outcome& outcome = outcomes[i];
    if (record_hook) {
      ScopedHookRecorder recorder;
      solve(equations.c0[i], equations.c1[i], equations.c2[i], outcome.n, x1, x2);
      outcome.hook_calls = recorder.calls();
    } else {
      solve(equations.c0[i], equations.c1[i], equations.c2[i], outcome.n, x1, x2);
    }
    outcome.x1 = bits(x1);
    outcome.x2 = bits(x2);
  }
  return outcomes;
}

// Outcomes of one batch call over all equations. Each array starts `offset` elements past a
// 64-byte boundary, so that the blocks of the batch solver straddle cache lines and vector
// alignments. With record_hook, the hook calls of the whole call are returned in the first
// outcome.
inline std::vector<Outcome> SolveBatch(SolveBatchFunction solve_batch, const Equations& equations,
                                       std::size_t offset, bool record_hook) {
  const std::size_t count = equations.size();
  constexpr std::size_t kDoublesPerLine = 64 / sizeof(double);
  // Over-allocated so that an aligned start with room before it exists; copies of the inputs and
  // the sentinel outputs.
  const auto at_offset = [&](std::vector<double>& storage) {
    double* start = storage.data() + 1;
    while (reinterpret_cast<std::uintptr_t>(start) % 64 != 0) ++start;
    return start + offset;
  };
  std::vector<double> c0(count + 2 * kDoublesPerLine), c1(c0.size()), c2(c0.size());
  std::vector<double> x1(c0.size(), from_bits(kUntouchedBits)), x2(x1);
  std::vector<int> n(c0.size(), kUntouchedCount);
  double* c0_at = at_offset(c0);
  double* c1_at = at_offset(c1);
  double* c2_at = at_offset(c2);
  for (std::size_t i = 0; i < count; ++i) {
    c0_at[i] = equations.c0[i];
    c1_at[i] = equations.c1[i];
    c2_at[i] = equations.c2[i];
  }
  double* x1_at = at_offset(x1);
  double* x2_at = at_offset(x2);
  int* n_at = n.data() + offset;
  std::vector<Outcome> outcomes(count);
  {
    std::optional<ScopedHookRecorder> recorder;
    if (record_hook) recorder.emplace();
    solve_batch(count, c0_at, c1_at, c2_at, n_at, x1_at, x2_at);
    if (recorder && count > 0) outcomes[0].hook_calls = recorder->calls();
  }
  for (std::size_t i = 0; i < count; ++i) {
    outcomes[i].n = n_at[i];
    outcomes[i].x1 = bits(x1_at[i]);
    outcomes[i].x2 = bits(x2_at[i]);
  }
  // Nothing outside the output range was written.
  for (double* x : {x1_at, x2_at}) {
    EXPECT_EQ(bits(x[-1]), kUntouchedBits) << "written before the start";
    EXPECT_EQ(bits(x[count]), kUntouchedBits) << "written past the end";
  }
  if (offset > 0) {
    EXPECT_EQ(n_at[-1], kUntouchedCount) << "count written before the start";
  }
  EXPECT_EQ(n_at[count], kUntouchedCount) << "count written past the end";
  return outcomes;
}

// All hook calls of a sequence of outcomes, in order.
inline std::vector<std::string> HookCallSequence(const std::vector<Outcome>& outcomes) {
  std::vector<std::string> sequence;
  for (const Outcome& outcome : outcomes) {
    for (const HookCall& call : outcome.hook_calls) {
      sequence.push_back(call.file + ":" + std::to_string(call.line));
    }
  }
  return sequence;
}

// Expects the same count and root bits, equation by equation, and the same hook calls in the same
// order; reports the first few differences with their coefficients.
inline void ExpectSameOutcomes(const Equations& equations, const std::vector<Outcome>& expected,
                               const std::vector<Outcome>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  int reported = 0;
  for (std::size_t i = 0; i < expected.size() && reported < 10; ++i) {
    if (expected[i].n == actual[i].n && expected[i].x1 == actual[i].x1 &&
        expected[i].x2 == actual[i].x2) {
      continue;
    }
    ++reported;
    ADD_FAILURE() << "equation " << i << ": c0 = " << equations.c0[i]
                  << ", c1 = " << equations.c1[i] << ", c2 = " << equations.c2[i] << std::hexfloat
                  << " (" << equations.c0[i] << ", " << equations.c1[i] << ", " << equations.c2[i]
                  << ")" << std::hex << "\n  expected n = " << expected[i].n << ", x1 = 0x"
                  << expected[i].x1 << ", x2 = 0x" << expected[i].x2
                  << "\n  actual   n = " << actual[i].n << ", x1 = 0x" << actual[i].x1
                  << ", x2 = 0x" << actual[i].x2;
  }
  EXPECT_EQ(HookCallSequence(expected), HookCallSequence(actual));
}

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_QUADRATIC_OUTCOMES_H

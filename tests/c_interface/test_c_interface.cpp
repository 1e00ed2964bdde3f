// The C interface against the C++ functions it forwards to: for every input the same count, the
// same bits in every out-parameter, the same out-parameters left untouched and the same hook calls
// in the same order; and an exception thrown by the hook ends the process at the C boundary.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "support/double_bits.h"
#include "support/hooks.h"
#include "support/seeded_random.h"
#include "support/sentinels.h"
#include "zvmf_c.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

// Values where the solvers and tests change course: zeros of both signs, the ends of the range,
// subnormals, the infinities and NaN, and coefficients of nearly double roots.
const double kSpecialValues[] = {
    0.0,     -0.0,     1.0,       -1.0,  2.0,    -3.0, 0.5,   1.0 + 0x1p-26, -2.0 * (1.0 + 0x1p-27),
    DBL_MAX, -DBL_MAX, 0x1p-1074, 1e300, 1e-300, kInf, -kInf, kNaN};

// Fewer for the four arguments of the tolerance tests: zeros, the ends of the range, a subnormal,
// the infinities and NaN, and values that agree within a few ulps.
const double kToleranceValues[] = {0.0,    -0.0,    1.0,       1.0 + 0x1p-52, -1.0,
                                   1e-300, DBL_MAX, 0x1p-1074, kInf,          kNaN};

// The inputs that each test runs through both interfaces: every combination of `values`, then
// random finite values of every binade.
template <std::size_t size>
std::vector<std::vector<double>> Inputs(int arity, const double (&values)[size]) {
  std::vector<std::vector<double>> inputs(1);
  for (int position = 0; position < arity; ++position) {
    std::vector<std::vector<double>> longer;
    for (const std::vector<double>& prefix : inputs) {
      for (double value : values) {
        longer.push_back(prefix);
        longer.back().push_back(value);
      }
    }
    inputs = longer;
  }
  zvmf_test::Random random(26);
  for (int i = 0; i < 20000; ++i) {
    std::vector<double> input;
    for (int position = 0; position < arity; ++position) input.push_back(random.AnyFinite());
    inputs.push_back(input);
  }
  return inputs;
}

// What one call gave: the count, the bits of the out-parameters (the sentinel where untouched) and
// the hook calls.
struct Outcome {
  int n;
  std::uint64_t x1;
  std::uint64_t x2;
  std::vector<HookCall> hook_calls;
};

void ExpectSame(const Outcome& c, const Outcome& cpp, const std::vector<double>& input) {
  std::string where;
  for (double value : input) where += std::to_string(value) + " ";
  EXPECT_EQ(c.n, cpp.n) << where;
  EXPECT_EQ(c.x1, cpp.x1) << where;
  EXPECT_EQ(c.x2, cpp.x2) << where;
  EXPECT_EQ(c.hook_calls, cpp.hook_calls) << where;
}

template <typename Call>
Outcome Observe(Call&& call) {
  Outcome outcome{kUntouchedCount, kUntouchedBits, kUntouchedBits, {}};
  double x1 = from_bits(kUntouchedBits);
  double x2 = from_bits(kUntouchedBits);
  outcome.hook_calls = FailedCheckSites([&] { outcome.n = call(x1, x2); });
  outcome.x1 = bits(x1);
  outcome.x2 = bits(x2);
  return outcome;
}

TEST(CInterface, QuadraticSolveIsTheCppSolve) {
  for (const std::vector<double>& c : Inputs(3, kSpecialValues)) {
    const Outcome from_c = Observe(
        [&](double& x1, double& x2) { return zvmf_quadratic_solve(c[0], c[1], c[2], &x1, &x2); });
    const Outcome from_cpp = Observe([&](double& x1, double& x2) {
      int n = kUntouchedCount;
      ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
      return n;
    });
    ExpectSame(from_c, from_cpp, c);
  }
}

TEST(CInterface, QuadraticSolveWithOneVariableForBothRoots) {
  const Outcome from_c =
      Observe([](double& x1, double&) { return zvmf_quadratic_solve(2.0, -3.0, 1.0, &x1, &x1); });
  const Outcome from_cpp = Observe([](double& x1, double&) {
    int n = kUntouchedCount;
    ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x1);
    return n;
  });
  ExpectSame(from_c, from_cpp, {2.0, -3.0, 1.0});
  EXPECT_EQ(from_c.x1, bits(2.0));
  EXPECT_EQ(from_c.hook_calls.size(), 1u);  // the order check
}

TEST(CInterface, QuadraticSolveBatchIsTheCppBatch) {
  const std::vector<std::vector<double>> inputs = Inputs(3, kSpecialValues);
  std::vector<double> c0, c1, c2;
  for (const std::vector<double>& c : inputs) {
    c0.push_back(c[0]);
    c1.push_back(c[1]);
    c2.push_back(c[2]);
  }
  const std::size_t count = inputs.size();
  struct Results {
    std::vector<int> n;
    std::vector<std::uint64_t> x1, x2;
    std::vector<HookCall> hook_calls;
  };
  const auto run = [&](auto&& batch) {
    Results results{std::vector<int>(count, kUntouchedCount),
                    std::vector<std::uint64_t>(count, kUntouchedBits),
                    std::vector<std::uint64_t>(count, kUntouchedBits),
                    {}};
    std::vector<double> x1(count, from_bits(kUntouchedBits));
    std::vector<double> x2(count, from_bits(kUntouchedBits));
    results.hook_calls = FailedCheckSites([&] { batch(results.n.data(), x1.data(), x2.data()); });
    for (std::size_t i = 0; i < count; ++i) {
      results.x1[i] = bits(x1[i]);
      results.x2[i] = bits(x2[i]);
    }
    return results;
  };
  const Results from_c = run([&](int* n, double* x1, double* x2) {
    zvmf_quadratic_solve_batch(count, c0.data(), c1.data(), c2.data(), n, x1, x2);
  });
  const Results from_cpp = run([&](int* n, double* x1, double* x2) {
    ZvMfQuadraticEquation::solve_batch(count, c0.data(), c1.data(), c2.data(), n, x1, x2);
  });
  EXPECT_EQ(from_c.n, from_cpp.n);
  EXPECT_EQ(from_c.x1, from_cpp.x1);
  EXPECT_EQ(from_c.x2, from_cpp.x2);
  EXPECT_EQ(from_c.hook_calls, from_cpp.hook_calls);
  EXPECT_FALSE(from_c.hook_calls.empty());  // the non-finite coefficients were reported
  zvmf_quadratic_solve_batch(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(CInterface, LinearSolveIsTheCppSolve) {
  for (const std::vector<double>& c : Inputs(2, kSpecialValues)) {
    const Outcome from_c =
        Observe([&](double& x, double&) { return zvmf_linear_solve(c[0], c[1], &x); });
    const Outcome from_cpp = Observe([&](double& x, double&) {
      int n = kUntouchedCount;
      ZvMfLinearEquation::solve(c[0], c[1], n, x);
      return n;
    });
    ExpectSame(from_c, from_cpp, c);
  }
}

TEST(CInterface, ToleranceTestsAreTheCppTests) {
  for (const std::vector<double>& v : Inputs(4, kToleranceValues)) {
    for (const bool deviation : {true, false}) {
      const Outcome from_c = Observe([&](double&, double&) {
        return deviation ? zvmf_dev_le_tol(v[0], v[1], v[2], v[3])
                         : zvmf_err_le_tol(v[0], v[1], v[2], v[3]);
      });
      const Outcome from_cpp = Observe([&](double&, double&) {
        return static_cast<int>(deviation ? ZvMfDouble::dev_le_tol(v[0], v[1], v[2], v[3])
                                          : ZvMfDouble::err_le_tol(v[0], v[1], v[2], v[3]));
      });
      // The checks of the inline tests stand in the header, for both callers.
      ExpectSame(from_c, from_cpp, v);
    }
  }
}

TEST(CInterface, VersionIsTheBuildsVersion) { EXPECT_STREQ(zvmf_version(), ZVMF_VERSION); }

void ThrowingHook(const char*, int) { throw std::runtime_error("hook"); }

// Each call runs in a forked child process (a death test in the default style, which runs under
// an emulator too), since it ends the process that makes it.
TEST(CInterfaceDeathTest, ThrowingHookTerminatesTheProcess) {
  const auto install_and_call = [](auto&& call) {
    const ScopedHook hook(ThrowingHook);
    call();
  };
  double x1 = 0.0;
  double x2 = 0.0;
  EXPECT_DEATH(install_and_call([&] { zvmf_quadratic_solve(kNaN, 1.0, 1.0, &x1, &x2); }),
               "terminate");
  EXPECT_DEATH(install_and_call([&] { zvmf_linear_solve(kInf, 1.0, &x1); }), "terminate");
  EXPECT_DEATH(install_and_call([] { zvmf_dev_le_tol(1.0, 1.0, -1.0, 1.0); }), "terminate");
  EXPECT_DEATH(install_and_call([] { zvmf_err_le_tol(1.0, 1.0, 1.0, 0.0); }), "terminate");
  const double c = kNaN;
  int n = 0;
  EXPECT_DEATH(install_and_call([&] { zvmf_quadratic_solve_batch(1, &c, &c, &c, &n, &x1, &x2); }),
               "terminate");
}

}  // namespace

// The package frame: the package identity, the internal marker, the classes' shape, and the
// assertion convention through the core library's hook ctb_assertion_handler.
#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ctb_assertion.h"
#include "support/double_bits.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Stored in out-parameters beforehand, to show which ones an operation wrote.
constexpr int kUnwrittenCount = 42;
constexpr double kUnwrittenRoot = 12345.0;

TEST(ZvMfPackage, IdentityIsOneObjectWithTextZvMf) {
  const ZvString* identity = ZvMf::package_id();
  ASSERT_NE(identity, nullptr);
  EXPECT_STREQ(identity->c_str(), "ZvMf");
  for (int call = 0; call < 3; ++call) EXPECT_EQ(ZvMf::package_id(), identity);
}

TEST(ZvMfPackage, InternalMarkerReturnsOneUnderItsPlainName) {
  EXPECT_EQ(VELTRAN_QOPH_INTERNAL_ZORVzvmf(), 1);
  void* const marker = dlsym(RTLD_DEFAULT, "VELTRAN_QOPH_INTERNAL_ZORVzvmf");
  ASSERT_NE(marker, nullptr) << dlerror();
  EXPECT_EQ(reinterpret_cast<int (*)()>(marker)(), 1);
}

// Each class holds no data, has no virtual functions, and its copy assignment returns the object
// assigned to.
template <typename Class>
class PackageClassTest : public testing::Test {};

using PackageClasses = testing::Types<ZvMf, ZvMfDouble, ZvMfLinearEquation, ZvMfQuadraticEquation>;
TYPED_TEST_SUITE(PackageClassTest, PackageClasses);

TYPED_TEST(PackageClassTest, IsEmptyAndNotPolymorphic) {
  EXPECT_TRUE(std::is_empty<TypeParam>::value);
  EXPECT_FALSE(std::is_polymorphic<TypeParam>::value);
}

TYPED_TEST(PackageClassTest, CopyAssignmentReturnsTheAssignedObject) {
  TypeParam target;
  const TypeParam source;
  EXPECT_EQ(&(target = source), &target);
}

// A call of the hook: where the failed check stands, and which hook received it.
struct HookCall {
  std::string file;
  int line;
  int hook;
};

// Installs a hook that records its calls for the length of a test, and removes it afterwards.
class AssertionHookTest : public testing::Test {
 protected:
  static constexpr int kRecordingHook = 1;
  static constexpr int kSuccessorHook = 2;

  void SetUp() override {
    calls().clear();
    ctb_assertion_handler = &record;
  }
  void TearDown() override { ctb_assertion_handler = nullptr; }

  static std::vector<HookCall>& calls() {
    static std::vector<HookCall> recorded;
    return recorded;
  }

  static void record(const char* file, int line) {
    calls().push_back({file, line, kRecordingHook});
  }
  static void record_as_successor(const char* file, int line) {
    calls().push_back({file, line, kSuccessorHook});
  }
  static void record_and_remove_itself(const char* file, int line) {
    record(file, line);
    ctb_assertion_handler = nullptr;
  }
  static void record_and_install_successor(const char* file, int line) {
    record(file, line);
    ctb_assertion_handler = &record_as_successor;
  }

  // The line of the one check that fails in solve(c0, c1); the recording hook must be installed.
  static int line_of_only_failed_check(double c0, double c1) {
    calls().clear();
    int n = kUnwrittenCount;
    double x = kUnwrittenRoot;
    ZvMfLinearEquation::solve(c0, c1, n, x);
    EXPECT_EQ(calls().size(), 1u) << "solve(" << c0 << ", " << c1 << ")";
    const int line = calls().empty() ? 0 : calls().front().line;
    calls().clear();
    return line;
  }

  // The lines of the linear solver's three checks, each found through a call in which only that
  // check fails.
  struct LinearSolverCheckLines {
    int c0_finite;
    int c1_finite;
    int root_finite;
  };
  static LinearSolverCheckLines linear_solver_check_lines() {
    return {line_of_only_failed_check(kInf, 0.0), line_of_only_failed_check(1.0, kInf),
            line_of_only_failed_check(1e300, 1e-300)};
  }
};

TEST_F(AssertionHookTest, EachCheckPassesItsSourceFileAndItsOwnLine) {
  const LinearSolverCheckLines lines = linear_solver_check_lines();
  EXPECT_GT(lines.c0_finite, 0);
  EXPECT_LT(lines.c0_finite, lines.c1_finite);
  EXPECT_LT(lines.c1_finite, lines.root_finite);

  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  ZvMfLinearEquation::solve(1.0, kInf, n, x);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls().front().file, "src/zvmf_linear_equation.cpp");
}

TEST_F(AssertionHookTest, FailedChecksCallTheHookInCheckOrder) {
  const LinearSolverCheckLines lines = linear_solver_check_lines();
  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  // Both coefficients fail, and so does the root, inf / inf being NaN.
  ZvMfLinearEquation::solve(kInf, kInf, n, x);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].line, lines.c0_finite);
  EXPECT_EQ(calls()[1].line, lines.c1_finite);
  EXPECT_EQ(calls()[2].line, lines.root_finite);
  for (const HookCall& call : calls()) {
    EXPECT_EQ(call.file, "src/zvmf_linear_equation.cpp");
  }
}

TEST_F(AssertionHookTest, FailedChecksLeaveTheResultAsWithoutHook) {
  const struct {
    double c0;
    double c1;
    size_t failed_checks;
  } cases[] = {{kInf, 2.0, 2}, {kInf, kInf, 3}, {kInf, 0.0, 1},     {kNan, 0.0, 1},
               {0.0, kNan, 2}, {1.0, -kInf, 1}, {1e300, 1e-300, 1}, {4.0, 2.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "solve(" << c.c0 << ", " << c.c1 << ")");
    int n_without_hook = kUnwrittenCount;
    double x_without_hook = kUnwrittenRoot;
    ctb_assertion_handler = nullptr;
    ZvMfLinearEquation::solve(c.c0, c.c1, n_without_hook, x_without_hook);

    calls().clear();
    ctb_assertion_handler = &record;
    int n_with_hook = kUnwrittenCount;
    double x_with_hook = kUnwrittenRoot;
    ZvMfLinearEquation::solve(c.c0, c.c1, n_with_hook, x_with_hook);
    EXPECT_EQ(calls().size(), c.failed_checks);
    EXPECT_EQ(n_with_hook, n_without_hook);
    EXPECT_EQ(bits(x_with_hook), bits(x_without_hook));
  }
}

TEST_F(AssertionHookTest, WithoutHookFailingChecksCallNothing) {
  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  ZvMfLinearEquation::solve(kInf, 2.0, n, x);
  EXPECT_EQ(calls().size(), 2u);

  calls().clear();
  ctb_assertion_handler = nullptr;
  n = kUnwrittenCount;
  x = kUnwrittenRoot;
  ZvMfLinearEquation::solve(kInf, 2.0, n, x);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bits(x), kNegativeInfinityBits);
}

TEST_F(AssertionHookTest, HookThatRemovesItselfGetsNoFurtherCall) {
  const int c0_finite_line = linear_solver_check_lines().c0_finite;
  ctb_assertion_handler = &record_and_remove_itself;
  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  ZvMfLinearEquation::solve(kInf, kInf, n, x);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls().front().line, c0_finite_line);
  EXPECT_EQ(ctb_assertion_handler, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(std::isnan(x));
}

TEST_F(AssertionHookTest, HookInstalledByTheHookReceivesTheNextCheck) {
  const LinearSolverCheckLines lines = linear_solver_check_lines();
  ctb_assertion_handler = &record_and_install_successor;
  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  ZvMfLinearEquation::solve(kInf, kInf, n, x);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].hook, kRecordingHook);
  EXPECT_EQ(calls()[0].line, lines.c0_finite);
  EXPECT_EQ(calls()[1].hook, kSuccessorHook);
  EXPECT_EQ(calls()[1].line, lines.c1_finite);
  EXPECT_EQ(calls()[2].hook, kSuccessorHook);
  EXPECT_EQ(calls()[2].line, lines.root_finite);
}

class HookFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void throw_hook_failure(const char* file, int line) {
  throw HookFailure(std::string(file) + ":" + std::to_string(line));
}

TEST_F(AssertionHookTest, ExceptionThrownByTheHookReachesTheCaller) {
  ctb_assertion_handler = &throw_hook_failure;
  int n = kUnwrittenCount;
  double x = kUnwrittenRoot;
  EXPECT_THROW(ZvMfLinearEquation::solve(kInf, 2.0, n, x), HookFailure);
  // The failed check is the first step: nothing was stored before it.
  EXPECT_EQ(n, kUnwrittenCount);
  EXPECT_EQ(x, kUnwrittenRoot);
}

}  // namespace

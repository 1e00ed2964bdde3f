// The package frame: the package identity, the internal marker, the classes' shape, and the
// assertion convention through the core library's hook ctb_assertion_handler.
#include <dlfcn.h>

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ctb_assertion.h"
#include "support/double_bits.h"
#include "support/hooks.h"
#include "support/sentinels.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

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

// Numbers the typed cases, as GoogleTest does by default (named here, since a typed suite without a
// name generator leaves a variadic macro argument empty); ctest names them by their class.
struct PackageClassNumber {
  template <typename Class>
  static std::string GetName(int index) {
    return std::to_string(index);
  }
};
TYPED_TEST_SUITE(PackageClassTest, PackageClasses, PackageClassNumber);

TYPED_TEST(PackageClassTest, IsEmptyAndNotPolymorphic) {
  EXPECT_TRUE(std::is_empty<TypeParam>::value);
  EXPECT_FALSE(std::is_polymorphic<TypeParam>::value);
}

TYPED_TEST(PackageClassTest, CopyAssignmentReturnsTheAssignedObject) {
  TypeParam target;
  const TypeParam source;
  EXPECT_EQ(&(target = source), &target);
}

// The calls of the hook in solve(c0, c1), the recording hook installed.
std::vector<HookCall> LinearSolveHookCalls(double c0, double c1) {
  const ScopedHookRecorder recorder;
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(c0, c1, n, x);
  return recorder.calls();
}

// The line of the one check that fails in solve(c0, c1).
int LineOfOnlyFailedCheck(double c0, double c1) {
  const std::vector<HookCall> calls = LinearSolveHookCalls(c0, c1);
  EXPECT_EQ(calls.size(), 1u) << "solve(" << c0 << ", " << c1 << ")";
  return calls.empty() ? 0 : calls.front().line;
}

// The lines of the linear solver's three checks, each found through a call in which only that
// check fails.
struct LinearSolverCheckLines {
  int c0_finite;
  int c1_finite;
  int root_finite;
};

LinearSolverCheckLines LinearSolverChecks() {
  return {LineOfOnlyFailedCheck(kInf, 0.0), LineOfOnlyFailedCheck(1.0, kInf),
          LineOfOnlyFailedCheck(1e300, 1e-300)};
}

// Each check names its source relative to the source root. The hook's file and line at every
// check of the library, and hooks that throw or replace themselves, are tested in
// test_hook_stress.cpp.
TEST(AssertionHook, EachCheckPassesItsSourceFileAndItsOwnLine) {
  const LinearSolverCheckLines lines = LinearSolverChecks();
  EXPECT_GT(lines.c0_finite, 0);
  EXPECT_LT(lines.c0_finite, lines.c1_finite);
  EXPECT_LT(lines.c1_finite, lines.root_finite);

  const std::vector<HookCall> calls = LinearSolveHookCalls(1.0, kInf);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().file, "src/zvmf_linear_equation.cpp");
}

TEST(AssertionHook, FailedChecksCallTheHookInCheckOrder) {
  const LinearSolverCheckLines lines = LinearSolverChecks();
  // Both coefficients fail, and so does the root, inf / inf being NaN.
  const std::vector<HookCall> calls = LinearSolveHookCalls(kInf, kInf);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].line, lines.c0_finite);
  EXPECT_EQ(calls[1].line, lines.c1_finite);
  EXPECT_EQ(calls[2].line, lines.root_finite);
  for (const HookCall& call : calls) EXPECT_EQ(call.file, "src/zvmf_linear_equation.cpp");
}

TEST(AssertionHook, FailedChecksLeaveTheResultAsWithoutHook) {
  const struct {
    double c0;
    double c1;
    size_t failed_checks;
  } cases[] = {{kInf, 2.0, 2}, {kInf, kInf, 3}, {kInf, 0.0, 1},     {kNaN, 0.0, 1},
               {0.0, kNaN, 2}, {1.0, -kInf, 1}, {1e300, 1e-300, 1}, {4.0, 2.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "solve(" << c.c0 << ", " << c.c1 << ")");
    int n_without_hook = kUntouchedCount;
    double x_without_hook = from_bits(kUntouchedBits);
    {
      const ScopedHook no_hook(nullptr);
      ZvMfLinearEquation::solve(c.c0, c.c1, n_without_hook, x_without_hook);
    }
    const ScopedHookRecorder recorder;
    int n_with_hook = kUntouchedCount;
    double x_with_hook = from_bits(kUntouchedBits);
    ZvMfLinearEquation::solve(c.c0, c.c1, n_with_hook, x_with_hook);
    EXPECT_EQ(recorder.calls().size(), c.failed_checks);
    EXPECT_EQ(n_with_hook, n_without_hook);
    EXPECT_EQ(bits(x_with_hook), bits(x_without_hook));
  }
}

int calls_without_hook = 0;
void CountCall(const char*, int) { ++calls_without_hook; }

TEST(AssertionHook, WithoutHookFailingChecksCallNothing) {
  EXPECT_EQ(LinearSolveHookCalls(kInf, 2.0).size(), 2u);

  // A hook installed and then removed is called no more.
  calls_without_hook = 0;
  const ScopedHook counting_hook(&CountCall);
  ctb_assertion_handler = nullptr;
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(kInf, 2.0, n, x);
  EXPECT_EQ(calls_without_hook, 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bits(x), kNegativeInfinityBits);
}

}  // namespace

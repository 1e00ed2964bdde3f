// The package frame: the package identity, the internal marker and the classes' shape. The
// assertion convention through the core library's hook is tested in test_hook_stress.cpp.
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include <gtest/gtest.h>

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

}  // namespace

// Opens the library at run time, to see what its load and unload do. This program is linked
// against the core library, whose ZvString counts its constructions and destructions, but not
// against ZORVzvmf: every symbol of ZORVzvmf is looked up by its mangled name.
#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "support/double_bits.h"
#include "support/exported_symbols.h"
#include "support/scoped_flush.h"
#include "zv_string.h"

namespace {

constexpr std::uint64_t kSmallestNormalBits = 0x0010000000000000;

bool library_is_loaded() {
  void* const handle = dlopen(ZVMF_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

void* open_library() {
  void* const handle = dlopen(ZVMF_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  return handle;
}

void* exported(void* library, const char* mangled_name) {
  void* const address = dlsym(library, mangled_name);
  if (address == nullptr) throw std::runtime_error(std::string("dlsym: ") + dlerror());
  return address;
}

template <typename Value>
Value read(void* library, const char* mangled_name) {
  return *static_cast<const Value*>(exported(library, mangled_name));
}

template <typename Result>
Result call(void* library, const char* mangled_name) {
  return reinterpret_cast<Result (*)()>(exported(library, mangled_name))();
}

const char* package_id_text(void* library) {
  return call<const ZvString*>(library, zvmf_test::kPackageIdSymbol.mangled)->c_str();
}

// The generated special values of ZvMfDouble, read from its private data members.
struct SpecialValueMembers {
  bool generated;
  std::uint64_t inf_pos;
  std::uint64_t inf_neg;
  std::uint64_t nan;
  bool has_inf;
  bool has_nan;
  bool has_denormal;
};

SpecialValueMembers read_special_value_members(void* library) {
  return {read<bool>(library, zvmf_test::kInfAndNanAreGeneratedSymbol.mangled),
          bits(read<double>(library, zvmf_test::kInfPosSymbol.mangled)),
          bits(read<double>(library, zvmf_test::kInfNegSymbol.mangled)),
          bits(read<double>(library, zvmf_test::kNanSymbol.mangled)),
          read<bool>(library, zvmf_test::kHasInfSymbol.mangled),
          read<bool>(library, zvmf_test::kHasNanSymbol.mangled),
          read<bool>(library, zvmf_test::kHasDenormalSymbol.mangled)};
}

// Every member compared, so that a failure names the one that differs.
void ExpectMembers(const SpecialValueMembers& actual, const SpecialValueMembers& expected) {
  EXPECT_EQ(actual.generated, expected.generated);
  EXPECT_EQ(actual.inf_pos, expected.inf_pos);
  EXPECT_EQ(actual.inf_neg, expected.inf_neg);
  EXPECT_EQ(actual.nan, expected.nan);
  EXPECT_EQ(actual.has_inf, expected.has_inf);
  EXPECT_EQ(actual.has_nan, expected.has_nan);
  EXPECT_EQ(actual.has_denormal, expected.has_denormal);
}

// Before the first use of a special value: false and +0.0 throughout.
constexpr SpecialValueMembers kNotGenerated{
    false, kPositiveZeroBits, kPositiveZeroBits, kPositiveZeroBits, false, false, false};
constexpr SpecialValueMembers kGenerated{
    true, kPositiveInfinityBits, kNegativeInfinityBits, kDefaultNanBits, true, true, true};

TEST(ZvMfLoad, LoadRunsTheInitialisationAndUnloadTheDestruction) {
  ASSERT_FALSE(library_is_loaded()) << "this test needs a process of its own";
  ASSERT_EQ(ZvString::constructions(), 0);

  void* const library = open_library();
  // The package identity is the one string that the library creates.
  EXPECT_EQ(ZvString::constructions(), 1);
  EXPECT_EQ(ZvString::destructions(), 0);
  EXPECT_STREQ(package_id_text(library), "ZvMf");
  EXPECT_EQ(call<const ZvString*>(library, zvmf_test::kPackageIdSymbol.mangled),
            call<const ZvString*>(library, zvmf_test::kPackageIdSymbol.mangled));
  EXPECT_EQ(ZvString::constructions(), 1);

  // The values computed at load.
  EXPECT_EQ(read<int>(library, zvmf_test::kDig10OutInDataSymbol.mangled), 17);
  EXPECT_EQ(bits(read<double>(library, zvmf_test::kValMinPosAuxDataSymbol.mangled)),
            kSmallestSubnormalBits);
  EXPECT_EQ(bits(read<double>(library, zvmf_test::kValMinPosDataSymbol.mangled)),
            kSmallestSubnormalBits);

  // The special values are made on first use, and the accessors of load-time values do not make
  // them.
  EXPECT_EQ(call<int>(library, zvmf_test::kDig10OutInSymbol.mangled), 17);
  EXPECT_EQ(bits(call<double>(library, zvmf_test::kValMinPosSymbol.mangled)),
            kSmallestSubnormalBits);
  ExpectMembers(read_special_value_members(library), kNotGenerated);

  EXPECT_EQ(bits(call<double>(library, zvmf_test::kNanAccessorSymbol.mangled)), kDefaultNanBits);
  ExpectMembers(read_special_value_members(library), kGenerated);
  EXPECT_EQ(ZvString::constructions(), 1);

  ASSERT_EQ(dlclose(library), 0) << dlerror();
  EXPECT_FALSE(library_is_loaded());
  EXPECT_EQ(ZvString::constructions(), 1);
  EXPECT_EQ(ZvString::destructions(), 1);
}

// A library loaded while the processor flushes subnormal results to zero and treats subnormal
// operands as zero finds no subnormals, and keeps that answer after the flushing ends.
TEST(ZvMfLoad, SubnormalsFlushedAtLoadAreNotReported) {
  if (!zvmf_test::kHasMxcsr) GTEST_SKIP() << zvmf_test::kNoMxcsr;
  ASSERT_FALSE(library_is_loaded()) << "this test needs a process of its own";
  void* library = nullptr;
  {
    const zvmf_test::ScopedFlush flush(zvmf_test::kFlushToZero | zvmf_test::kDenormalsAreZero);
    library = open_library();
  }

  EXPECT_EQ(bits(call<double>(library, zvmf_test::kValMinPosSymbol.mangled)), kSmallestNormalBits);
  EXPECT_EQ(bits(call<double>(library, zvmf_test::kValMinPosNormalSymbol.mangled)),
            kSmallestNormalBits);
  EXPECT_FALSE(call<bool>(library, zvmf_test::kHasDenormalAccessorSymbol.mangled));
  EXPECT_EQ(dlclose(library), 0) << dlerror();
}

}  // namespace

// The characteristics of the double format that ZvMfDouble reports, and its special values.
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/double_bits.h"
#include "zvmf_double.h"

namespace {

using Limits = std::numeric_limits<double>;

// One row of the integer table. The accessor is stored as a pointer, so it runs inside the test
// and not while the table is built. The two expectations are independent: a literal, and a value
// derived from numeric_limits.
struct IntCharacteristic {
  const char* name;
  int (*accessor)();
  int expected;
  int from_numeric_limits;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// object's raw bytes.
void PrintTo(const IntCharacteristic& c, std::ostream* os) { *os << c.name; }

class IntCharacteristicTest : public testing::TestWithParam<IntCharacteristic> {};

TEST_P(IntCharacteristicTest, HasTheBinary64Value) {
  const IntCharacteristic& c = GetParam();
  EXPECT_EQ(c.accessor(), c.expected);
  EXPECT_EQ(c.accessor(), c.from_numeric_limits);
}

// numeric_limits counts exponents of a significand in [0.5, 1), one more than IEEE 754's emin and
// emax, which ZvMfDouble reports.
INSTANTIATE_TEST_SUITE_P(
    ZvMfDouble, IntCharacteristicTest,
    testing::Values(
        IntCharacteristic{"radix", &ZvMfDouble::radix, 2, Limits::radix},
        IntCharacteristic{"dig", &ZvMfDouble::dig, 53, Limits::digits},
        IntCharacteristic{"dig10_in_out", &ZvMfDouble::dig10_in_out, 15, Limits::digits10},
        IntCharacteristic{"dig10_out_in", &ZvMfDouble::dig10_out_in, 17, Limits::max_digits10},
        IntCharacteristic{"exp_min", &ZvMfDouble::exp_min, -1022, Limits::min_exponent - 1},
        IntCharacteristic{"exp_max", &ZvMfDouble::exp_max, 1023, Limits::max_exponent - 1}),
    NameMember());

// Here the literal is an encoding, which leaves no room for rounding or for a decimal constant
// read differently. For eps the exponent field 0x3CB is 971, and 971 - 1023 = -52, so the value is
// 2^-52.
struct DoubleValue {
  const char* name;
  double (*accessor)();
  std::uint64_t expected_bits;
  double from_numeric_limits;
};

void PrintTo(const DoubleValue& v, std::ostream* os) { *os << v.name; }

class DoubleValueTest : public testing::TestWithParam<DoubleValue> {};

// Comparing through bits() demands the same encoding, where == would accept a zero of either sign.
TEST_P(DoubleValueTest, HasTheBinary64Encoding) {
  const DoubleValue& v = GetParam();
  EXPECT_EQ(bits(v.accessor()), v.expected_bits);
  EXPECT_EQ(bits(v.accessor()), bits(v.from_numeric_limits));
}

// The first result serves as the reference for three more calls, so an accessor whose later calls
// took a different path would be caught.
TEST_P(DoubleValueTest, ReturnsTheSameBitsOnEveryCall) {
  const DoubleValue& v = GetParam();
  const std::uint64_t first = bits(v.accessor());
  for (int call = 0; call < 3; ++call) EXPECT_EQ(bits(v.accessor()), first);
}

INSTANTIATE_TEST_SUITE_P(
    ZvMfDouble, DoubleValueTest,
    testing::Values(
        DoubleValue{"eps", &ZvMfDouble::eps, 0x3CB0000000000000, Limits::epsilon()},
        DoubleValue{"val_max", &ZvMfDouble::val_max, 0x7FEFFFFFFFFFFFFF, Limits::max()},
        DoubleValue{"val_min_pos_normal", &ZvMfDouble::val_min_pos_normal, 0x0010000000000000,
                    Limits::min()},
        DoubleValue{"val_min_pos", &ZvMfDouble::val_min_pos, kSmallestSubnormalBits,
                    Limits::denorm_min()},
        DoubleValue{"inf_pos", &ZvMfDouble::inf_pos, kPositiveInfinityBits, Limits::infinity()},
        DoubleValue{"inf_neg", &ZvMfDouble::inf_neg, kNegativeInfinityBits, -Limits::infinity()}),
    NameMember());

// The extreme values are neighbours of 1, of infinity and of zero.
TEST(ZvMfDoubleCharacteristics, ExtremesAreTheNeighboursOfOneInfinityAndZero) {
  // The neighbour of 1 is 1 + 2^-52, and the subtraction is exact, so the difference can be
  // compared with ==.
  EXPECT_EQ(ZvMfDouble::eps(), std::nextafter(1.0, 2.0) - 1.0);
  // Stepping from infinity towards zero lands on the largest finite double.
  EXPECT_EQ(ZvMfDouble::val_max(), std::nextafter(Limits::infinity(), 0.0));
  EXPECT_EQ(ZvMfDouble::val_min_pos(), std::nextafter(0.0, 1.0));
  // This ties two accessors together: the smallest normal value must be 2 to the power that
  // exp_min reports, -1022.
  EXPECT_EQ(ZvMfDouble::val_min_pos_normal(), std::ldexp(1.0, ZvMfDouble::exp_min()));
}

TEST(ZvMfDoubleSpecialValues, NanIsTheProcessorsDefaultQuietNan) {
  // The volatile makes the subtraction happen at run time. A compiler that folded inf - inf could
  // choose a NaN with another sign than the processor's.
  const volatile double infinity = Limits::infinity();
  const double processor_default_nan = infinity - infinity;
  const double nan = ZvMfDouble::nan();
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_EQ(bits(nan), kDefaultNanBits);
  EXPECT_EQ(bits(nan), bits(processor_default_nan));
}

// NaNs have to be compared by their bits, since a NaN is unequal even to itself.
TEST(ZvMfDoubleSpecialValues, NanReturnsTheSameBitsOnEveryCall) {
  const std::uint64_t first = bits(ZvMfDouble::nan());
  for (int call = 0; call < 3; ++call) EXPECT_EQ(bits(ZvMfDouble::nan()), first);
}

// Negation flips just the sign bit, so the two encodings differ there and nowhere else.
TEST(ZvMfDoubleSpecialValues, NegativeInfinityIsTheNegatedPositiveOne) {
  EXPECT_EQ(bits(ZvMfDouble::inf_neg()), bits(-ZvMfDouble::inf_pos()));
}

TEST(ZvMfDoubleSpecialValues, InfinityNanAndSubnormalsExist) {
  // The second pass repeats the queries, so an answer that changed after the first call would
  // fail.
  for (int call = 0; call < 2; ++call) {
    EXPECT_TRUE(ZvMfDouble::has_inf());
    EXPECT_TRUE(ZvMfDouble::has_nan());
    EXPECT_TRUE(ZvMfDouble::has_denormal());
  }
  EXPECT_EQ(ZvMfDouble::has_inf(), Limits::has_infinity);
  EXPECT_EQ(ZvMfDouble::has_nan(), Limits::has_quiet_NaN);
  // has_denorm is an enumeration rather than a bool, hence the comparison with denorm_present.
  EXPECT_EQ(ZvMfDouble::has_denormal(), Limits::has_denorm == std::denorm_present);
}

}  // namespace

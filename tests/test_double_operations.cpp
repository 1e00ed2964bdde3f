// Classification, binary exponent, NaN-aware maximum and minimum, signs, absolute value and the
// math wrappers of ZvMfDouble.
#include <cmath>
#include <cstdint>
#include <ostream>

#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/double_bits.h"
#include "zvmf_double.h"

namespace {

// Bit 63 holds the sign, bits 52 to 62 the biased exponent and bits 0 to 51 the significand; the
// constants below are built from these fields.
constexpr std::uint64_t kSignBit = 0x8000000000000000;
constexpr std::uint64_t kSignificandMask = 0x000FFFFFFFFFFFFF;
constexpr std::uint64_t kPlusOneBits = 0x3FF0000000000000;
constexpr std::uint64_t kMinusOneBits = 0xBFF0000000000000;
// The same number as the significand mask: exponent field zero and all significand bits set.
// Adding 1 carries into the exponent field and gives kSmallestNormalBits.
constexpr std::uint64_t kLargestSubnormalBits = 0x000FFFFFFFFFFFFF;
constexpr std::uint64_t kSmallestNormalBits = 0x0010000000000000;
constexpr std::uint64_t kLargestFiniteBits = 0x7FEFFFFFFFFFFFFF;
// A NaN has the exponent field 0x7FF and a nonzero significand; bit 51 set makes it quiet. The
// negative one differs in the sign bit alone.
constexpr std::uint64_t kPositiveQuietNanBits = 0x7FF8000000000000;
constexpr std::uint64_t kNegativeQuietNanBits = 0xFFF8000000000000;
// A NaN unlike the library's own, so that a result can be told apart from a NaN argument.
constexpr std::uint64_t kPayloadNanBits = 0x7FF8000000000ABC;

// What logr gives when the exponent field is 0: 0 - 1023 = -1023, one below the smallest normal
// exponent. The value does not depend on how small a subnormal is.
constexpr int kZeroOrSubnormalExponent = -1023;
// The same subtraction for the field 0x7FF: 2047 - 1023 = 1024, one above the largest finite
// exponent.
constexpr int kInfiniteOrNanExponent = 1024;

// How each single-value operation treats one input, written out by hand.
struct SingleValueCase {
  const char* name;
  // Inputs and expected values are kept as encodings, so that the sign of a zero and the payload
  // of a NaN, a signaling one included, are stated exactly in the table.
  std::uint64_t input;
  bool nan;
  bool finite;
  bool inf;
  bool normal;
  bool denormal;
  int logr;
  // The three sign functions differ only at zero: for either zero sgn gives +0, sgn_lhl gives -1
  // and sgn_rhl gives +1. Elsewhere they agree, and for a NaN all three give +0.
  std::uint64_t sgn;
  std::uint64_t sgn_lhl;
  std::uint64_t sgn_rhl;
  std::uint64_t abs;
};

void PrintTo(const SingleValueCase& c, std::ostream* os) { *os << c.name; }

class SingleValueTest : public testing::TestWithParam<SingleValueCase> {
 protected:
  // Rebuilds the double from its encoding at each use, so that no test depends on a stored copy.
  double input() const { return from_bits(GetParam().input); }
};

// The classes are not a partition: a zero is finite but neither normal nor denormal, and an
// infinity or a NaN fails all three of those tests.
TEST_P(SingleValueTest, Classification) {
  const SingleValueCase& c = GetParam();
  EXPECT_EQ(ZvMfDouble::is_nan(input()), c.nan);
  EXPECT_EQ(ZvMfDouble::is_finite(input()), c.finite);
  EXPECT_EQ(ZvMfDouble::is_inf(input()), c.inf);
  EXPECT_EQ(ZvMfDouble::is_normal(input()), c.normal);
  EXPECT_EQ(ZvMfDouble::is_denormal(input()), c.denormal);
}

// Subnormals are not normalized first: the smallest one, 2^-1074, is expected to give -1023 and
// not -1074.
TEST_P(SingleValueTest, BinaryExponent) { EXPECT_EQ(ZvMfDouble::logr(input()), GetParam().logr); }

// Compared by bits so that a zero result must be +0, also for the inputs -0.0 and negative NaN,
// where copying the argument's sign would give -0.0.
TEST_P(SingleValueTest, SignsAreOnePlusOrMinusOneOrPositiveZero) {
  const SingleValueCase& c = GetParam();
  EXPECT_EQ(bits(ZvMfDouble::sgn(input())), c.sgn);
  EXPECT_EQ(bits(ZvMfDouble::sgn_lhl(input())), c.sgn_lhl);
  EXPECT_EQ(bits(ZvMfDouble::sgn_rhl(input())), c.sgn_rhl);
}

// A NaN keeps its payload: 0xFFF0000000000001 must become 0x7FF0000000000001, still signaling. An
// implementation by arithmetic could quiet it and fail here.
TEST_P(SingleValueTest, AbsClearsTheSignBit) {
  EXPECT_EQ(bits(ZvMfDouble::abs(input())), GetParam().abs);
}

// Short names that keep the rows of the table readable. kZero is the positive zero, the one zero
// that the sign functions may return.
constexpr std::uint64_t kPlus = kPlusOneBits;
constexpr std::uint64_t kMinus = kMinusOneBits;
constexpr std::uint64_t kZero = kPositiveZeroBits;

// The rows sit on the borders between classes: both zeros, the ends of the subnormal and normal
// ranges, the infinities and the NaNs. The ordinary values fix the exponent: -8 is -1.0 x 2^3 and
// gives 3, and 0.75 is 1.5 x 2^-1 and gives -1, so the exponent belongs to a significand in [1,
// 2).
INSTANTIATE_TEST_SUITE_P(
    ZvMfDouble, SingleValueTest,
    testing::Values(
        // name, input, nan, finite, inf, normal, denormal, logr, sgn, sgn_lhl, sgn_rhl, abs
        SingleValueCase{"positive_zero", kPositiveZeroBits, false, true, false, false, false,
                        kZeroOrSubnormalExponent, kZero, kMinus, kPlus, kPositiveZeroBits},
        SingleValueCase{"negative_zero", kNegativeZeroBits, false, true, false, false, false,
                        kZeroOrSubnormalExponent, kZero, kMinus, kPlus, kPositiveZeroBits},
        SingleValueCase{"smallest_subnormal", kSmallestSubnormalBits, false, true, false, false,
                        true, kZeroOrSubnormalExponent, kPlus, kPlus, kPlus,
                        kSmallestSubnormalBits},
        SingleValueCase{"negative_smallest_subnormal", kSignBit | kSmallestSubnormalBits, false,
                        true, false, false, true, kZeroOrSubnormalExponent, kMinus, kMinus, kMinus,
                        kSmallestSubnormalBits},
        SingleValueCase{"largest_subnormal", kLargestSubnormalBits, false, true, false, false, true,
                        kZeroOrSubnormalExponent, kPlus, kPlus, kPlus, kLargestSubnormalBits},
        SingleValueCase{"smallest_normal", kSmallestNormalBits, false, true, false, true, false,
                        -1022, kPlus, kPlus, kPlus, kSmallestNormalBits},
        SingleValueCase{"negative_smallest_normal", kSignBit | kSmallestNormalBits, false, true,
                        false, true, false, -1022, kMinus, kMinus, kMinus, kSmallestNormalBits},
        SingleValueCase{"one", kPlusOneBits, false, true, false, true, false, 0, kPlus, kPlus,
                        kPlus, kPlusOneBits},
        SingleValueCase{"minus_eight", 0xC020000000000000, false, true, false, true, false, 3,
                        kMinus, kMinus, kMinus, 0x4020000000000000},
        SingleValueCase{"three_quarters", 0x3FE8000000000000, false, true, false, true, false, -1,
                        kPlus, kPlus, kPlus, 0x3FE8000000000000},
        SingleValueCase{"largest_finite", kLargestFiniteBits, false, true, false, true, false, 1023,
                        kPlus, kPlus, kPlus, kLargestFiniteBits},
        SingleValueCase{"negative_largest_finite", kSignBit | kLargestFiniteBits, false, true,
                        false, true, false, 1023, kMinus, kMinus, kMinus, kLargestFiniteBits},
        SingleValueCase{"positive_infinity", kPositiveInfinityBits, false, false, true, false,
                        false, kInfiniteOrNanExponent, kPlus, kPlus, kPlus, kPositiveInfinityBits},
        SingleValueCase{"negative_infinity", kNegativeInfinityBits, false, false, true, false,
                        false, kInfiniteOrNanExponent, kMinus, kMinus, kMinus,
                        kPositiveInfinityBits},
        SingleValueCase{"positive_quiet_nan", kPositiveQuietNanBits, true, false, false, false,
                        false, kInfiniteOrNanExponent, kZero, kZero, kZero, kPositiveQuietNanBits},
        SingleValueCase{"negative_quiet_nan", kNegativeQuietNanBits, true, false, false, false,
                        false, kInfiniteOrNanExponent, kZero, kZero, kZero, kPositiveQuietNanBits},
        SingleValueCase{"negative_signaling_nan", 0xFFF0000000000001, true, false, false, false,
                        false, kInfiniteOrNanExponent, kZero, kZero, kZero, 0x7FF0000000000001}),
    NameMember());

// Every biased exponent, with significands at both ends and in the middle of the range, of both
// signs: the classes, the exponent and the absolute value follow from the encoding alone.
TEST(ZvMfDoubleEncodingSweep, AgreesWithTheFieldsOfTheEncoding) {
  // The same four significands mean different things by exponent: with field 0 the first is a zero
  // and the rest are subnormals; with field 0x7FF the first is an infinity, the second a signaling
  // NaN and the last two quiet NaNs.
  const std::uint64_t significands[] = {0, 1, 0x0008000000000000, kSignificandMask};
  // The bound is inclusive, so that 0x7FF, the field of infinities and NaNs, is swept too. In all
  // 2048 exponents x 4 significands x 2 signs give 16384 encodings.
  for (std::uint64_t biased_exponent = 0; biased_exponent <= 0x7FF; ++biased_exponent) {
    for (const std::uint64_t significand : significands) {
      // The explicit type on the zero gives both list elements the same type, without which the
      // initializer list could not be deduced.
      for (const std::uint64_t sign : {std::uint64_t{0}, kSignBit}) {
        // The three fields do not overlap, so OR assembles them: sign 0, exponent 1023 and
        // significand 0 give 0x3FF0000000000000, which is 1.0.
        const std::uint64_t encoding = sign | (biased_exponent << 52) | significand;
        const double x = from_bits(encoding);
        // Adds the encoding to any failure below, which would otherwise not say which of the
        // loop's values it came from.
        SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << encoding);
        const bool zero_or_subnormal = biased_exponent == 0;
        const bool infinite_or_nan = biased_exponent == 0x7FF;
        EXPECT_EQ(ZvMfDouble::is_nan(x), infinite_or_nan && significand != 0);
        EXPECT_EQ(ZvMfDouble::is_inf(x), infinite_or_nan && significand == 0);
        EXPECT_EQ(ZvMfDouble::is_finite(x), !infinite_or_nan);
        EXPECT_EQ(ZvMfDouble::is_normal(x), !zero_or_subnormal && !infinite_or_nan);
        EXPECT_EQ(ZvMfDouble::is_denormal(x), zero_or_subnormal && significand != 0);
        // The end fields have fixed answers, and those in between lose the bias: 1026 gives 3. The
        // cast comes before the subtraction, because in unsigned arithmetic a field below 1023
        // would wrap around instead of going negative.
        const int expected_logr = zero_or_subnormal ? kZeroOrSubnormalExponent
                                  : infinite_or_nan ? kInfiniteOrNanExponent
                                                    : static_cast<int>(biased_exponent) - 1023;
        EXPECT_EQ(ZvMfDouble::logr(x), expected_logr);
        // Clearing the top bit is the whole effect expected, for zeros, infinities and NaNs alike.
        EXPECT_EQ(bits(ZvMfDouble::abs(x)), encoding & ~kSignBit);
      }
    }
  }
}

// Maximum and minimum of two ordered values.
struct OrderedPairCase {
  const char* name;
  std::uint64_t a;
  std::uint64_t b;
  // Stored as an encoding like the arguments, so a row can say which of two equal zeros is
  // returned.
  std::uint64_t max;
  std::uint64_t min;
};

void PrintTo(const OrderedPairCase& c, std::ostream* os) { *os << c.name; }

class OrderedPairTest : public testing::TestWithParam<OrderedPairCase> {};

// The result must be one of the arguments unchanged. Comparing values would not show which zero
// came back, since 0.0 == -0.0.
TEST_P(OrderedPairTest, MaxAndMinPickTheirArgumentBitwise) {
  const OrderedPairCase& c = GetParam();
  EXPECT_EQ(bits(ZvMfDouble::max(from_bits(c.a), from_bits(c.b))), c.max);
  EXPECT_EQ(bits(ZvMfDouble::min(from_bits(c.a), from_bits(c.b))), c.min);
}

// One and two appear in both orders, so that a function which just returned a fixed position would
// fail one of the rows. The subnormal against zero shows that the tiny value is not treated as
// zero.
INSTANTIATE_TEST_SUITE_P(
    ZvMfDouble, OrderedPairTest,
    testing::Values(OrderedPairCase{"one_two", kPlusOneBits, 0x4000000000000000, 0x4000000000000000,
                                    kPlusOneBits},
                    OrderedPairCase{"two_one", 0x4000000000000000, kPlusOneBits, 0x4000000000000000,
                                    kPlusOneBits},
                    OrderedPairCase{"minus_one_minus_two", kMinusOneBits, 0xC000000000000000,
                                    kMinusOneBits, 0xC000000000000000},
                    // Equal arguments: the first one is returned, which decides the sign of a zero.
                    OrderedPairCase{"negative_zero_positive_zero", kNegativeZeroBits,
                                    kPositiveZeroBits, kNegativeZeroBits, kNegativeZeroBits},
                    OrderedPairCase{"positive_zero_negative_zero", kPositiveZeroBits,
                                    kNegativeZeroBits, kPositiveZeroBits, kPositiveZeroBits},
                    OrderedPairCase{"subnormal_zero", kSmallestSubnormalBits, kPositiveZeroBits,
                                    kSmallestSubnormalBits, kPositiveZeroBits},
                    OrderedPairCase{"largest_finite_infinity", kLargestFiniteBits,
                                    kPositiveInfinityBits, kPositiveInfinityBits,
                                    kLargestFiniteBits},
                    OrderedPairCase{"infinities", kNegativeInfinityBits, kPositiveInfinityBits,
                                    kPositiveInfinityBits, kNegativeInfinityBits}),
    NameMember());

// A NaN in either position gives the library's own NaN, not the argument.
TEST(ZvMfDoubleMaxMin, NanInEitherPositionGivesTheLibrarysNan) {
  // The pairs place the NaN first, second and in both positions, beside finite values, an infinity
  // and a negative zero. A plain comparison with a NaN is false, so without separate handling the
  // result would depend on the position.
  const struct {
    std::uint64_t a;
    std::uint64_t b;
  } pairs[] = {{kPlusOneBits, kPayloadNanBits},          {kPayloadNanBits, kPlusOneBits},
               {kPayloadNanBits, kPayloadNanBits},       {kPositiveInfinityBits, kPayloadNanBits},
               {kPayloadNanBits, kNegativeInfinityBits}, {kNegativeZeroBits, kPayloadNanBits}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(testing::Message() << std::hex << "a 0x" << pair.a << ", b 0x" << pair.b);
    // The expected bits are kDefaultNanBits, which a NaN argument passed through would not match.
    EXPECT_EQ(bits(ZvMfDouble::max(from_bits(pair.a), from_bits(pair.b))), kDefaultNanBits);
    EXPECT_EQ(bits(ZvMfDouble::min(from_bits(pair.a), from_bits(pair.b))), kDefaultNanBits);
  }
  // Closes the chain: nan() itself must have these bits, so the NaN from max and min is the one
  // that the accessor reports.
  EXPECT_TRUE(ZvMfDouble::has_nan());
  EXPECT_EQ(bits(ZvMfDouble::nan()), kDefaultNanBits);
}

// The wrappers over the math library, against the exact result and against the math library.
enum class Wrapped { kCeil, kFloor, kLog10, kSqrt, kMod, kPow, kScalr };

// The functions of one argument ignore b; scalr takes b as its integer exponent.
double call_wrapper(Wrapped function, double a, double b) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new one that was not added here.
  switch (function) {
    case Wrapped::kCeil:
      return ZvMfDouble::ceil(a);
    case Wrapped::kFloor:
      return ZvMfDouble::floor(a);
    case Wrapped::kLog10:
      return ZvMfDouble::log10(a);
    case Wrapped::kSqrt:
      return ZvMfDouble::sqrt(a);
    case Wrapped::kMod:
      return ZvMfDouble::mod(a, b);
    case Wrapped::kPow:
      return ZvMfDouble::pow(a, b);
    case Wrapped::kScalr:
      // The table stores the exponent as a double, and the cast drops any fraction, so b must be a
      // whole number in the range of int, such as -1074.0.
      return ZvMfDouble::scalr(a, static_cast<int>(b));
  }
  // Reached for a value outside the enumeration. ADD_FAILURE records the failure and carries on,
  // which suits a function that must return a double; the fatal FAIL needs a void one.
  ADD_FAILURE() << "unknown function";
  return 0.0;
}

// The counterpart of call_wrapper, with the same arguments and the same cast of b. A new
// enumerator needs a case in both, or the comparison in WrapperTest has nothing to compare with.
// scalr is matched with ldexp, which also multiplies by a power of two.
double call_math_library(Wrapped function, double a, double b) {
  switch (function) {
    case Wrapped::kCeil:
      return std::ceil(a);
    case Wrapped::kFloor:
      return std::floor(a);
    case Wrapped::kLog10:
      return std::log10(a);
    case Wrapped::kSqrt:
      return std::sqrt(a);
    case Wrapped::kMod:
      return std::fmod(a, b);
    case Wrapped::kPow:
      return std::pow(a, b);
    case Wrapped::kScalr:
      return std::ldexp(a, static_cast<int>(b));
  }
  ADD_FAILURE() << "unknown function";
  return 0.0;
}

struct WrapperCase {
  const char* name;
  Wrapped function;
  double a;
  // Rows for functions of one argument put 0.0 here.
  double b;
  double expected;  // a NaN stands for any NaN
};

void PrintTo(const WrapperCase& c, std::ostream* os) { *os << c.name; }

class WrapperTest : public testing::TestWithParam<WrapperCase> {};

// Two independent references: the table catches an error that the wrapper shares with the library,
// and the library catches a wrapper that calls the wrong function or alters the result.
TEST_P(WrapperTest, AgreesWithTheExactResultAndTheMathLibraryBitwise) {
  const WrapperCase& c = GetParam();
  const double result = call_wrapper(c.function, c.a, c.b);
  // A NaN needs its own branch because the table does not fix its sign or payload, which may vary
  // between libraries.
  if (std::isnan(c.expected)) {
    EXPECT_TRUE(std::isnan(result));
  } else {
    EXPECT_EQ(bits(result), bits(c.expected));
  }
  // Applies to NaNs too: the wrapper must hand on the library's NaN with its sign and payload.
  EXPECT_EQ(bits(result), bits(call_math_library(c.function, c.a, c.b)));
}

// Several rows depend on the bitwise comparison, such as ceil(-0.5) = -0.0. The remainder takes
// the sign of the dividend: -5.5 leaves -1.5 after removing -2 x 2. For scalr, an exponent of 1024
// overflows to infinity and -1074 reaches the smallest subnormal, which is still exact.
INSTANTIATE_TEST_SUITE_P(
    ZvMfDouble, WrapperTest,
    testing::Values(WrapperCase{"ceil_of_minus_half", Wrapped::kCeil, -0.5, 0.0, -0.0},
                    WrapperCase{"ceil_of_one_and_a_quarter", Wrapped::kCeil, 1.25, 0.0, 2.0},
                    WrapperCase{"floor_of_minus_half", Wrapped::kFloor, -0.5, 0.0, -1.0},
                    WrapperCase{"floor_of_negative_zero", Wrapped::kFloor, -0.0, 0.0, -0.0},
                    WrapperCase{"log10_of_thousand", Wrapped::kLog10, 1000.0, 0.0, 3.0},
                    WrapperCase{"log10_of_zero", Wrapped::kLog10, 0.0, 0.0, -kInf},
                    WrapperCase{"log10_of_minus_one", Wrapped::kLog10, -1.0, 0.0, kNaN},
                    WrapperCase{"sqrt_of_two", Wrapped::kSqrt, 2.0, 0.0, 0x1.6a09e667f3bcdp0},
                    WrapperCase{"sqrt_of_negative_zero", Wrapped::kSqrt, -0.0, 0.0, -0.0},
                    WrapperCase{"sqrt_of_minus_one", Wrapped::kSqrt, -1.0, 0.0, kNaN},
                    WrapperCase{"mod_positive", Wrapped::kMod, 5.5, 2.0, 1.5},
                    WrapperCase{"mod_negative", Wrapped::kMod, -5.5, 2.0, -1.5},
                    WrapperCase{"mod_by_zero", Wrapped::kMod, 1.0, 0.0, kNaN},
                    WrapperCase{"pow_two_to_ten", Wrapped::kPow, 2.0, 10.0, 1024.0},
                    WrapperCase{"pow_negative_zero_to_minus_one", Wrapped::kPow, -0.0, -1.0, -kInf},
                    WrapperCase{"pow_nan_to_zero", Wrapped::kPow, kNaN, 0.0, 1.0},
                    WrapperCase{"scalr_one_by_27", Wrapped::kScalr, 1.0, 27.0, 134217728.0},
                    WrapperCase{"scalr_one_by_minus_1074", Wrapped::kScalr, 1.0, -1074.0,
                                0x1p-1074},
                    WrapperCase{"scalr_one_by_1024", Wrapped::kScalr, 1.0, 1024.0, kInf},
                    WrapperCase{"scalr_three_by_minus_one", Wrapped::kScalr, 3.0, -1.0, 1.5},
                    WrapperCase{"scalr_negative_zero", Wrapped::kScalr, -0.0, 10.0, -0.0},
                    WrapperCase{"scalr_negative_infinity", Wrapped::kScalr, -kInf, -10.0, -kInf}),
    NameMember());

// scalr returns zeros and infinities as they are, and a NaN as a quiet NaN, a signaling one
// included.
TEST(ZvMfDoubleScalr, GivesAQuietNanForEveryNan) {
  // Bit 51, the top bit of the significand, separates quiet NaNs from signaling ones.
  constexpr std::uint64_t kQuietBit = 0x0008000000000000;
  // The last two are signaling: their significands are nonzero with bit 51 clear. The braces give
  // the literals the type of the constants, as the deduced list requires.
  for (const std::uint64_t nan :
       {kPositiveQuietNanBits, kNegativeQuietNanBits, std::uint64_t{0x7FF0000000000001},
        std::uint64_t{0xFFF4000000000000}}) {
    const double scaled = ZvMfDouble::scalr(from_bits(nan), 3);
    EXPECT_TRUE(std::isnan(scaled)) << std::hex << nan;
    // Just the quiet bit is tested, so the sign and the rest of the payload are left open.
    EXPECT_NE(bits(scaled) & kQuietBit, 0u) << std::hex << nan;
  }
}

}  // namespace

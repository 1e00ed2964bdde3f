// A fingerprint of every result the library computes over a fixed input set, so that builds with
// different compilers and flags can be shown to compute the same bits.
//
// The inputs come from raw bits drawn from splitmix64 and from exact integer and power-of-two
// constructions, so the set depends on nothing but this file. ResultHash.PrintsHashOfEveryResult
// prints one line
//   result hash: <16 hex digits> (<n> failed checks)
// which CI compares across its builds; run it alone with
//   test_result_hash --gtest_filter=ResultHash.PrintsHashOfEveryResult
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ctb_assertion.h"
#include "support/double_bits.h"
#include "support/fixed_sequences.h"
#include "support/solver_checks.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Fnv1a64;
using zvmf_test::SplitMix64;

// Feeds results into the hash. Out-parameters are set to kUntouchedBits and kUntouchedCount before
// each call, and an untouched root is hashed as a token of its own. NaNs are hashed as one token,
// the comparison that zvmf_quadratic_equation.h promises every version meets, because CI compares
// this hash across compilers, CPUs and emulators: the default NaN that an invalid operation returns
// is each processor's own (0xfff8000000000000 on x86-64, 0x7ff8000000000000 on 64-bit Arm), and
// IEEE 754 leaves the payload and sign of the NaN that an operation on two NaNs returns
// unspecified, and they differ in which operand's they pick. x86-64 hardware returns the first
// operand's, but compilers may swap the operands of + and *, and qemu-x86_64 7.2 returns the one
// with the larger significand (for the division of two NaNs, for example, which the linear solver
// does for c0 = c1 = NaN). Every other result is hashed bit for bit, signs of zeros included.
class ResultHasher {
 public:
  void Add(bool result) { hash_.AddByte(result ? 1 : 0); }
  void Add(int result) {
    hash_.AddUint64(static_cast<std::uint64_t>(static_cast<std::int64_t>(result)));
  }
  void Add(double result) {
    if (bits(result) == kUntouchedBits) {
      hash_.AddByte(kUntouchedTag);
    } else if (result != result) {
      hash_.AddByte(kNanTag);
    } else {
      hash_.AddByte(kNumberTag);
      hash_.AddUint64(bits(result));
    }
  }
  std::uint64_t value() const { return hash_.value(); }

 private:
  static constexpr std::uint8_t kNumberTag = 0;
  static constexpr std::uint8_t kNanTag = 1;
  static constexpr std::uint8_t kUntouchedTag = 2;
  Fnv1a64 hash_;
};

double PowerOfTwo(int exponent) {  // for -1022 <= exponent <= 1023
  return from_bits(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// Values that sit on the edges of the library's branches: zeros, the ends of the subnormal and
// normal ranges, infinities, NaNs, the ends of the quadratic solver's unscaled range (2^+-250) and
// the magnitude where its splitting product overflows (about 1.34e300).
constexpr std::uint64_t kSpecialBits[] = {
    0x0000000000000000u, 0x8000000000000000u, 0x0000000000000001u, 0x000FFFFFFFFFFFFFu,
    0x0010000000000000u, 0x7FEFFFFFFFFFFFFFu, 0x7FF0000000000000u, 0xFFF0000000000000u,
    0x7FF8000000000000u, 0xFFF8000000000000u, 0x3FF0000000000000u, 0x3FE0000000000000u,
    0x4000000000000000u, 0x3CB0000000000000u, 0x2050000000000000u, 0x5F90000000000000u,
    0x204FFFFFFFFFFFFFu, 0x5F90000000000001u, 0x7E4C8B0E1A1E6A3Bu, 0x7FE0000000000000u,
};

double SpecialValue(SplitMix64& random) {
  const std::uint64_t sign = random.Below(2) == 0 ? 0 : 0x8000000000000000u;
  return from_bits(kSpecialBits[random.Below(std::size(kSpecialBits))] ^ sign);
}

// A double with a random significand and sign and a binary exponent in [-40, 40].
double ModerateValue(SplitMix64& random) {
  const std::uint64_t raw = random.Next();
  const std::uint64_t exponent = 1023 - 40 + random.Below(81);
  return from_bits((raw & 0x800FFFFFFFFFFFFFu) | (exponent << 52));
}

double AnyValue(SplitMix64& random) {
  switch (random.Below(4)) {
    case 0:
      return from_bits(random.Next());
    case 1:
      return SpecialValue(random);
    case 2:
      return ModerateValue(random);
    default:
      return static_cast<double>(static_cast<int>(random.Below(9)) - 4);  // small integers
  }
}

// Four doubles: the arguments of every function, taken in order (a, b, tolerances, coefficients).
struct Inputs {
  double v[4];
};

// Coefficients scaled by +-2^k of c0 + 2b x + c2 x^2 = 0 whose discriminant b^2 - c0 c2 is tiny
// against b^2, or zero: the plain difference cancels. Either c2 and b are 26-bit integers and c0
// is b^2 / c2 truncated, or c2 = k^2, b = k j and c0 = j^2 for 13-bit k and j (a double root);
// then c0 is moved by -1, 0 or +1. All of it is exact integer arithmetic.
Inputs NearlyDoubleRoots(SplitMix64& random) {
  std::int64_t c0;
  std::int64_t b;
  std::int64_t c2;
  if (random.Below(2) == 0) {
    c2 = (1 << 25) + random.Below(1 << 25);
    b = (1 << 25) + random.Below(1 << 25);
    c0 = b * b / c2;
  } else {
    const std::int64_t k = (1 << 12) + random.Below(1 << 12);
    const std::int64_t j = (1 << 12) + random.Below(1 << 12);
    c2 = k * k;
    b = k * j;
    c0 = j * j;
  }
  c0 += static_cast<std::int64_t>(random.Below(3)) - 1;
  const double scale =
      PowerOfTwo(static_cast<int>(random.Below(1961)) - 1000) * (random.Below(2) == 0 ? 1.0 : -1.0);
  return {{static_cast<double>(c0) * scale, static_cast<double>(2 * b) * scale,
           static_cast<double>(c2) * scale, ModerateValue(random)}};
}

// c0 = p q, c1 = -(p + q), c2 = 1 for integer roots p < q that lie close together, scaled by
// x -> 2^m x so that the equation spans the exponent range.
Inputs CloseIntegerRoots(SplitMix64& random) {
  const std::int64_t p = (1 << 25) + random.Below(1 << 25);
  const std::int64_t q = p + 1 + random.Below(3);
  const int m = static_cast<int>(random.Below(1001)) - 500;
  return {{static_cast<double>(p * q), static_cast<double>(-(p + q)) * PowerOfTwo(m),
           PowerOfTwo(2 * m), ModerateValue(random)}};
}

// A pair a, b a few ulps apart and tolerances around their distance, some not positive or NaN.
Inputs NearbyPair(SplitMix64& random) {
  const double a = ModerateValue(random);
  const std::int64_t ulps = static_cast<std::int64_t>(random.Below(9)) - 4;
  const double b = from_bits(bits(a) + static_cast<std::uint64_t>(ulps));
  const double tolerances[] = {0.0,     -0.0,  -1e-9,  0x1p-52,
                               0x1p-50, 1e-12, 1e-300, from_bits(0x7FF8000000000000u)};
  return {{a, b, tolerances[random.Below(std::size(tolerances))] * (1.0 + random.Below(4)),
           tolerances[random.Below(std::size(tolerances))]}};
}

Inputs DrawInputs(SplitMix64& random) {
  switch (random.Below(6)) {
    case 0:
      return {{from_bits(random.Next()), from_bits(random.Next()), from_bits(random.Next()),
               from_bits(random.Next())}};
    case 1:
      return {{AnyValue(random), AnyValue(random), AnyValue(random), AnyValue(random)}};
    case 2:
      return {{ModerateValue(random), ModerateValue(random), ModerateValue(random),
               ModerateValue(random)}};
    case 3:
      return NearlyDoubleRoots(random);
    case 4:
      return CloseIntegerRoots(random);
    default:
      return NearbyPair(random);
  }
}

// How often the quadratic solver gave each root count, and how many checks failed.
struct Tally {
  long quadratic_counts[4] = {};  // counts -1, 0, 1, 2
  long failed_checks = 0;
};

long failed_checks = 0;
void CountFailedCheck(const char*, int) { ++failed_checks; }

void HashLinear(ResultHasher& hash, const double* c) {
  int n = kUntouchedCount;
  double x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(c[0], c[1], n, x);
  hash.Add(n);
  hash.Add(x);
  n = kUntouchedCount;
  x = from_bits(kUntouchedBits);
  ZvMfLinearEquation::solve(c, n, x);
  hash.Add(n);
  hash.Add(x);
}

void HashQuadratic(ResultHasher& hash, const double* c, Tally& tally) {
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedBits);
  double x2 = from_bits(kUntouchedBits);
  ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
  hash.Add(n);
  hash.Add(x1);
  hash.Add(x2);
  if (n >= -1 && n <= 2) ++tally.quadratic_counts[n + 1];

  n = kUntouchedCount;
  x1 = from_bits(kUntouchedBits);
  x2 = from_bits(kUntouchedBits);
  ZvMfQuadraticEquation::solve(c, n, x1, x2);
  hash.Add(n);
  hash.Add(x1);
  hash.Add(x2);

  // Both roots into one variable: it keeps the one stored last.
  n = kUntouchedCount;
  double shared = from_bits(kUntouchedBits);
  ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, shared, shared);
  hash.Add(n);
  hash.Add(shared);
}

void HashEveryOperation(ResultHasher& hash, const Inputs& inputs, Tally& tally) {
  for (const double v : inputs.v) {
    hash.Add(ZvMfDouble::is_nan(v));
    hash.Add(ZvMfDouble::is_finite(v));
    hash.Add(ZvMfDouble::is_inf(v));
    hash.Add(ZvMfDouble::is_normal(v));
    hash.Add(ZvMfDouble::is_denormal(v));
    hash.Add(ZvMfDouble::logr(v));
    hash.Add(ZvMfDouble::abs(v));
    hash.Add(ZvMfDouble::scalr(v, ZvMfDouble::logr(v) > 0 ? -600 : 600));
    hash.Add(ZvMfDouble::sgn(v));
    hash.Add(ZvMfDouble::sgn_lhl(v));
    hash.Add(ZvMfDouble::sgn_rhl(v));
  }
  const double a = inputs.v[0];
  const double b = inputs.v[1];
  for (const auto& [first, second] : {std::pair{a, b}, std::pair{b, a}}) {
    hash.Add(ZvMfDouble::max(first, second));
    hash.Add(ZvMfDouble::min(first, second));
    hash.Add(ZvMfDouble::dev_abs(first, second));
    hash.Add(ZvMfDouble::dev_rel(first, second));
    hash.Add(ZvMfDouble::err_rel(first, second));
  }
  hash.Add(ZvMfDouble::dev_le_tol(a, b, inputs.v[2], inputs.v[3]));
  hash.Add(ZvMfDouble::err_le_tol(a, b, inputs.v[2], inputs.v[3]));
  HashLinear(hash, &inputs.v[0]);
  HashLinear(hash, &inputs.v[2]);
  HashQuadratic(hash, &inputs.v[0], tally);
  const double reversed[3] = {inputs.v[2], inputs.v[1], inputs.v[0]};  // reciprocal roots
  HashQuadratic(hash, reversed, tally);
}

constexpr std::uint64_t kInputSeed = 0x5A564D46u;  // "ZVMF"
constexpr int kInputCount = 1 << 16;

// NaNs of both signs, quiet and signaling, with different payloads.
constexpr std::uint64_t kNanBits[] = {0x7FF8000000000000u, 0xFFF8000000000000u,
                                      0x7FF80000DEADBEEFu, 0xFFFC000000000123u,
                                      0x7FF0000000000ABCu, 0xFFF4000000C0FFEEu};

// Every ordered pair of two different NaNs as the first two inputs (a and b, and c0 and c1), and
// again as the last two (the tolerances, and c0 and c1 of the second linear equation): the
// operations on two NaN operands, whose result is one of the two payloads, whichever the machine
// picks.
std::vector<Inputs> TwoNanInputs() {
  std::vector<Inputs> inputs;
  for (const std::uint64_t first : kNanBits) {
    for (const std::uint64_t second : kNanBits) {
      if (first == second) continue;
      inputs.push_back(
          {{from_bits(first), from_bits(second), from_bits(second), from_bits(first)}});
    }
  }
  return inputs;
}

// The fixed input set: kInputCount drawn inputs, then the two-NaN ones.
template <typename Visit>
void ForEachInput(Visit visit) {
  SplitMix64 random(kInputSeed);
  for (int i = 0; i < kInputCount; ++i) visit(DrawInputs(random));
  for (const Inputs& inputs : TwoNanInputs()) visit(inputs);
}

// The hash of every result over the fixed input set, computed with the hook in `hook`.
std::uint64_t HashEveryResult(ctb_assertion_handler_type hook, Tally& tally) {
  failed_checks = 0;
  ResultHasher hash;
  {
    const ScopedHook installed(hook);
    ForEachInput([&](const Inputs& inputs) { HashEveryOperation(hash, inputs, tally); });
  }
  tally.failed_checks = failed_checks;
  return hash.value();
}

TEST(ResultHashTools, SplitMix64GivesThePublishedSequence) {
  // The first outputs for seed 1234567, as published with the generator.
  SplitMix64 random(1234567);
  const std::uint64_t expected[] = {6457827717110365317u, 3203168211198807973u,
                                    9817491932198370423u, 4593380528125082431u,
                                    16408922859458223821u};
  for (const std::uint64_t value : expected) EXPECT_EQ(random.Next(), value);
}

TEST(ResultHashTools, Fnv1a64GivesThePublishedHashes) {
  const struct {
    std::string text;
    std::uint64_t hash;
  } cases[] = {
      {"", 0xCBF29CE484222325u}, {"a", 0xAF63DC4C8601EC8Cu}, {"foobar", 0x85944171F73967E8u}};
  for (const auto& c : cases) {
    Fnv1a64 hash;
    for (const char byte : c.text) hash.AddByte(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(hash.value(), c.hash) << '"' << c.text << '"';
  }
}

// Every NaN gives the same hash, whatever its sign, payload or quiet bit; the untouched sentinel,
// itself a NaN, and numbers give others.
TEST(ResultHashTools, HasherHashesEveryNanAlike) {
  const auto hash_of = [](double result) {
    ResultHasher hash;
    hash.Add(result);
    return hash.value();
  };
  const std::uint64_t nan_hash = hash_of(from_bits(kNanBits[0]));
  for (const std::uint64_t nan : kNanBits) EXPECT_EQ(hash_of(from_bits(nan)), nan_hash) << nan;
  EXPECT_NE(hash_of(from_bits(kUntouchedBits)), nan_hash);
  EXPECT_NE(hash_of(kInf), nan_hash);
  EXPECT_NE(hash_of(0.0), hash_of(-0.0));
}

// The input set holds operations on two NaNs of different payloads, whose raw result depends on
// which operand the machine propagates, so that the hash needs the canonicalisation above.
TEST(ResultHash, InputsIncludeTwoNanOperandsWithDifferentPayloads) {
  int pairs = 0;
  ForEachInput([&](const Inputs& inputs) {
    const double a = inputs.v[0], b = inputs.v[1];
    if (std::isnan(a) && std::isnan(b) && bits(a) != bits(b)) ++pairs;
  });
  EXPECT_GE(pairs, 30);
}

// A failed check changes no result, so the hash is the same with a hook installed; the line this
// prints is what CI compares between builds.
TEST(ResultHash, PrintsHashOfEveryResult) {
  Tally unchecked;
  Tally checked;
  const std::uint64_t hash = HashEveryResult(nullptr, unchecked);
  EXPECT_EQ(HashEveryResult(&CountFailedCheck, checked), hash);
  EXPECT_EQ(unchecked.failed_checks, 0);
  EXPECT_GT(checked.failed_checks, 0);
  std::printf("result hash: %016" PRIx64 " (%ld failed checks)\n", hash, checked.failed_checks);
  std::fflush(stdout);
}

// The input set reaches every root count of the quadratic solver, so the hash covers each path.
TEST(ResultHash, InputsReachEveryRootCount) {
  Tally tally;
  HashEveryResult(nullptr, tally);
  for (int n = -1; n <= 2; ++n) EXPECT_GT(tally.quadratic_counts[n + 1], 0) << "count " << n;
}

}  // namespace

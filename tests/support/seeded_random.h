// Seeded random draws, shared by the tests, the benchmarks and the accuracy report: every program
// that generates its data from a fixed seed draws it here, so that the data depend on the seed
// alone.
#ifndef ZVMF_TESTS_SUPPORT_SEEDED_RANDOM_H
#define ZVMF_TESTS_SUPPORT_SEEDED_RANDOM_H

#include <cmath>
#include <cstdint>
#include <random>

#include "reference/quad_reference.h"
#include "support/double_bits.h"

namespace zvmf_test {

// Draws built from the raw output of std::mt19937_64, which the standard fixes bit for bit, so
// that the data do not depend on a standard library's distributions. Callers sequence their draws
// statement by statement (or in braced lists), never as unsequenced operands or function
// arguments, so that the data do not depend on the compiler's order of evaluation either.
class Random {
 public:
  explicit Random(uint64_t seed) : engine_(seed) {}

  uint64_t Bits() { return engine_(); }
  // Uniform in [lo, hi]; the modulo bias is far below anything the tests could notice.
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Bits() % static_cast<uint64_t>(hi - lo + 1));
  }
  double Sign() { return (Bits() & 1) != 0 ? -1.0 : 1.0; }
  // Uniform in [lo, hi) on a grid of (hi - lo) 2^-53; hi itself only by rounding.
  double Uniform(double lo, double hi) {
    constexpr double kUnit = 0x1p-53;
    return lo + (hi - lo) * (static_cast<double>(Bits() >> 11) * kUnit);
  }
  // The same with a random sign.
  double SignedUniform(double lo, double hi) {
    const double sign = Sign();
    return sign * Uniform(lo, hi);
  }
  // base^u with u uniform in [lo, hi): every decade (for base 10) equally likely.
  double LogUniform(double base, double lo, double hi) { return std::pow(base, Uniform(lo, hi)); }
  // The same with a random sign.
  double SignedLogUniform(double base, double lo, double hi) {
    const double sign = Sign();
    return sign * LogUniform(base, lo, hi);
  }
  // Uniform in [1, 2) with all 52 fraction bits random.
  double Significand() { return from_bits(0x3FF0000000000000ull | (Bits() >> 12)); }
  // A random sign and significand with a binary exponent in [lo, hi], exact in quad.
  Quad Scaled(int lo, int hi) {
    const double sign = Sign();
    const double significand = Significand();
    return scalbnq(static_cast<Quad>(sign * significand), Int(lo, hi));
  }
  // A normal double with a binary exponent in [lo, hi] (within -1022 to 1023).
  double Normal(int lo, int hi) { return static_cast<double>(Scaled(lo, hi)); }
  // A finite nonzero double with every binade equally likely; one in eight is subnormal.
  double AnyFinite() {
    const uint64_t exponent_field = Bits() % 8 == 0 ? 0 : 1 + Bits() % 2046;
    const uint64_t fraction = (Bits() >> 12) | (exponent_field == 0 ? 1 : 0);
    const uint64_t sign = Bits() & 0x8000000000000000ull;
    return from_bits(sign | exponent_field << 52 | fraction);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_SEEDED_RANDOM_H

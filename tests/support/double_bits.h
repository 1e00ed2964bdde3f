// Bit-level view of doubles for tests that must tell apart the signs of zeros and the payloads of
// NaNs, which comparisons with == cannot, and the special values the tests use.
#ifndef ZVMF_TESTS_SUPPORT_DOUBLE_BITS_H
#define ZVMF_TESTS_SUPPORT_DOUBLE_BITS_H

#include <cstdint>
#include <cstring>
#include <limits>

// The IEEE 754 binary64 encoding of x.
inline std::uint64_t bits(double x) {
  std::uint64_t encoding;
  std::memcpy(&encoding, &x, sizeof encoding);
  return encoding;
}

// The double whose IEEE 754 binary64 encoding is `encoding`.
inline double from_bits(std::uint64_t encoding) {
  double x;
  std::memcpy(&x, &encoding, sizeof x);
  return x;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Encodings that several tests compare against.
constexpr std::uint64_t kPositiveZeroBits = 0x0000000000000000;
constexpr std::uint64_t kNegativeZeroBits = 0x8000000000000000;
constexpr std::uint64_t kPositiveInfinityBits = 0x7FF0000000000000;
constexpr std::uint64_t kNegativeInfinityBits = 0xFFF0000000000000;
// The processor's default quiet NaN, which an invalid operation such as inf - inf yields: the sign
// bit is set on x86, clear on 64-bit Arm.
#if defined(__x86_64__) || defined(__i386__)
constexpr std::uint64_t kDefaultNanBits = 0xFFF8000000000000;
#elif defined(__aarch64__)
constexpr std::uint64_t kDefaultNanBits = 0x7FF8000000000000;
#else
#error "the default NaN of this processor is not known: add it to kDefaultNanBits"
#endif
constexpr std::uint64_t kSmallestSubnormalBits = 0x0000000000000001;  // 2^-1074

#endif  // ZVMF_TESTS_SUPPORT_DOUBLE_BITS_H

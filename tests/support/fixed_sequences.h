// Numbers and hashes that are the same on every machine and compiler, for the programs that print
// or compare them: Vigna's splitmix64 and the 64-bit FNV-1a hash.
#ifndef ZVMF_TESTS_SUPPORT_FIXED_SEQUENCES_H
#define ZVMF_TESTS_SUPPORT_FIXED_SEQUENCES_H

#include <cstdint>

namespace zvmf_test {

// Vigna's splitmix64: a 64-bit state advanced by the golden-ratio increment and mixed.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }

  // Uniform enough in [0, bound) for choosing among a few cases.
  std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

// 64-bit FNV-1a over the bytes it is given.
class Fnv1a64 {
 public:
  void AddByte(std::uint8_t byte) {
    state_ ^= byte;
    state_ *= 0x100000001B3u;
  }
  void AddUint64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) AddByte(static_cast<std::uint8_t>(value >> shift));
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325u;
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_FIXED_SEQUENCES_H

// The bit table of the quadratic solver: for seeded data sets of every kind, a hash of every
// version's results (counts, roots, and the slots left unwritten) through solve and solve_batch,
// in each of the four flush modes of MXCSR crossed with the four rounding modes, and of the
// bound entry points' results and hook calls while a hook is installed. Each row also hashes the
// equations without a subnormal coefficient on their own. scripts/compare_release_bits.sh builds
// it against two trees and compares their tables; it is a tool, not a test, and asserts nothing.
//   zvmf_release_bits [EQUATIONS_PER_SET]   (default 2^20)
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ctb_assertion.h"
#include "support/fixed_sequences.h"
#include "support/quadratic_versions.h"

namespace {

// Draws from splitmix64, the same sequence on every machine and compiler.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : bits_(seed) {}
  std::uint64_t Next() { return bits_.Next(); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  int Int(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  double Sign() { return (Next() & 1) != 0 ? -1.0 : 1.0; }
  // A random significand in [1, 2) times 2^e, e in [lo, hi]: subnormal or zero below -1022.
  double Scaled(int lo, int hi) { return Sign() * std::ldexp(1.0 + Unit(), Int(lo, hi)); }

 private:
  zvmf_test::SplitMix64 bits_;
};

const double kSpecial[] = {0.0,
                           1.0,
                           2.0,
                           0.5,
                           3.0,
                           0x1p-250,
                           0x1.fffffffffffffp-251,
                           0x1p250,
                           0x1.0000000000001p250,
                           0x1p-1022,
                           0x1p-1023,
                           0x0.fffffffffffffp-1022,
                           0x1p-1073,
                           0x1.8p-1074,
                           0x1p-1074,
                           0x1.fffffffffffffp1023,
                           0x1p-60,
                           0x1p-61,
                           0x1p900,
                           0x1p-900,
                           0x1p537,
                           0x1p-537,
                           0x1p511,
                           0x1p-511,
                           1e300,
                           1e-300,
                           __builtin_inf(),
                           __builtin_nan("")};

struct Coefficients {
  std::vector<double> c0, c1, c2;
};

constexpr const char* kSetNames[] = {"uniform",     "well_conditioned", "nearly_double",
                                     "whole_range", "with_subnormals",  "specials",
                                     "thresholds",  "double_roots"};

Coefficients Generate(int set, std::size_t count) {
  Sequence random(0x1234567ull + static_cast<std::uint64_t>(set) * 7919);
  Coefficients c;
  for (std::size_t i = 0; i < count; ++i) {
    double a = 0, b = 0, q = 0;  // c0, c1, c2
    switch (set) {
      case 0:
        a = 2 * random.Unit() - 1, b = 2 * random.Unit() - 1, q = 2 * random.Unit() - 1;
        break;
      case 1: {
        a = random.Scaled(-4, 4), q = random.Scaled(-4, 4);
        b = random.Sign() * std::sqrt(std::fabs(a * q) / 0.4) * (1 + random.Unit());
        break;
      }
      case 2: {
        const double x = random.Scaled(-20, 20), y = x * (1 + std::ldexp(1.0, -random.Int(8, 50)));
        q = random.Scaled(-3, 3), b = -q * (x + y), a = q * x * y;
        break;
      }
      case 3:
        a = random.Scaled(-1022, 1023), b = random.Scaled(-1022, 1023),
        q = random.Scaled(-1022, 1023);
        break;
      case 4:
        a = random.Scaled(-1074, 1023), b = random.Scaled(-1074, 1023),
        q = random.Scaled(-1074, 1023);
        break;
      case 5: {
        const auto pick = [&random]() {
          switch (random.Next() % 4) {
            case 0:
              return random.Sign() * kSpecial[random.Next() % (sizeof kSpecial / sizeof *kSpecial)];
            case 1:
              return random.Scaled(-1074, 1023);
            case 2:
              return 2 * random.Unit() - 1;
            default:
              return std::nextafter(random.Scaled(-260, 260), 0.0);
          }
        };
        a = pick(), b = pick(), q = pick();
        break;
      }
      case 6: {  // the linear term about the bands of rescaling, and about dominance
        a = random.Scaled(-1074, 1023), q = random.Scaled(-1074, 1023);
        const int e0 = std::ilogb(a), e2 = std::ilogb(q), m = (e0 - e2) >> 1;
        int scaled = random.Next() % 2   ? random.Int(-1080, -1066)
                     : random.Next() % 2 ? random.Int(-64, -56)
                                         : random.Int(-2200, 460);
        if (random.Next() % 3 == 0) scaled = (900 + e0 + e2) / 2 + 1 + random.Int(-3, 3) + e0 - m;
        const int e1 = std::clamp(scaled + e0 - m, -1074, 1023);
        b = random.Sign() * std::ldexp(1 + random.Unit(), e1);
        if (random.Next() % 8 == 0) b = std::ldexp(random.Int(1, 7), -1074 + random.Int(0, 3));
        break;
      }
      default: {  // exact double roots, and small integers
        const double x = random.Int(-40, 40) * std::ldexp(1.0, random.Int(-600, 600));
        q = random.Scaled(-300, 300), b = -2 * q * x, a = q * x * x;
        if (random.Next() % 4 == 0)
          a = random.Int(-9, 9), b = random.Int(-9, 9), q = random.Int(-9, 9);
        break;
      }
    }
    c.c0.push_back(a), c.c1.push_back(b), c.c2.push_back(q);
  }
  return c;
}

// Adds the bytes of n objects at p.
template <class T>
void Add(zvmf_test::Fnv1a64& hash, const T* p, std::size_t n) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n * sizeof(T); ++i) hash.AddByte(bytes[i]);
}

// The lines of the hook's calls, in order.
zvmf_test::Fnv1a64 hook_calls;
void RecordHook(const char*, int line) { Add(hook_calls, &line, 1); }

struct Results {
  std::vector<int> n;
  std::vector<double> x1, x2;
};

// Roots left unwritten keep these bits.
constexpr std::uint64_t kUnwritten = 0x7ff4deadbeef0001ull;

Results Fresh(std::size_t count) {
  double unwritten;
  std::memcpy(&unwritten, &kUnwritten, sizeof unwritten);
  return {std::vector<int>(count, -7), std::vector<double>(count, unwritten),
          std::vector<double>(count, unwritten)};
}

// The hash of every result, and of those of equations without a subnormal coefficient.
void Print(const char* row, const Coefficients& c, const Results& r) {
  const std::size_t count = r.n.size();
  zvmf_test::Fnv1a64 all, normal;
  Add(all, r.n.data(), count);
  Add(all, r.x1.data(), count);
  Add(all, r.x2.data(), count);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::fpclassify(c.c0[i]) == FP_SUBNORMAL || std::fpclassify(c.c1[i]) == FP_SUBNORMAL ||
        std::fpclassify(c.c2[i]) == FP_SUBNORMAL) {
      continue;
    }
    Add(normal, &r.n[i], 1);
    Add(normal, &r.x1[i], 1);
    Add(normal, &r.x2[i], 1);
  }
  std::printf("%s %016llx normal-only %016llx\n", row, static_cast<unsigned long long>(all.value()),
              static_cast<unsigned long long>(normal.value()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : std::size_t{1} << 20;
  const unsigned kFlush[] = {0, 1u << 15, 1u << 6, (1u << 15) | (1u << 6)};
  const char* const kFlushNames[] = {"none", "ftz", "daz", "ftz+daz"};
  const char* const kRoundingNames[] = {"nearest", "down", "up", "zero"};
  const unsigned saved = _mm_getcsr();
  for (int set = 0; set < 8; ++set) {
    const Coefficients c = Generate(set, count);
    for (const zvmf_test::QuadraticVersion& version : zvmf_test::QuadraticVersions()) {
      if (!version.runs_here) {
        std::printf("%s %s skipped\n", kSetNames[set], version.name);
        continue;
      }
      for (int flush = 0; flush < 4; ++flush) {
        for (unsigned rounding = 0; rounding < 4; ++rounding) {
          for (const bool batch : {true, false}) {
            Results r = Fresh(count);
            _mm_setcsr((saved & ~0xe040u) | kFlush[flush] | rounding << 13);
            if (batch) {
              version.solve_batch(count, c.c0.data(), c.c1.data(), c.c2.data(), r.n.data(),
                                  r.x1.data(), r.x2.data());
            } else {
              for (std::size_t i = 0; i < count; ++i) {
                version.solve(c.c0[i], c.c1[i], c.c2[i], r.n[i], r.x1[i], r.x2[i]);
              }
            }
            _mm_setcsr(saved);
            char row[128];
            std::snprintf(row, sizeof row, "%s %s %s %s %s", kSetNames[set], version.name,
                          kFlushNames[flush], kRoundingNames[rounding],
                          batch ? "solve_batch" : "solve");
            Print(row, c, r);
          }
        }
      }
    }
    Results r = Fresh(count);
    hook_calls = zvmf_test::Fnv1a64();
    ctb_assertion_handler = RecordHook;
    zvmf_test::QuadraticVersions().back().solve_batch(count, c.c0.data(), c.c1.data(), c.c2.data(),
                                                      r.n.data(), r.x1.data(), r.x2.data());
    ctb_assertion_handler = nullptr;
    char row[128];
    std::snprintf(row, sizeof row, "%s hooked calls %016llx", kSetNames[set],
                  static_cast<unsigned long long>(hook_calls.value()));
    Print(row, c, r);
  }
}

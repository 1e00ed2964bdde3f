// Many threads, released together, make the first use of ZvMfDouble's special values. Each round
// runs in a child process in which nothing has used them yet; every thread must see the exact
// values. Run under ThreadSanitizer, the rounds also show that first use is free of data races.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/double_bits.h"
#include "zvmf_double.h"

namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 8;
constexpr std::uint64_t kPayloadNanBits = 0x7FF8000000000ABC;

// What one thread saw.
struct Observation {
  std::uint64_t inf_pos = 0;
  std::uint64_t inf_neg = 0;
  std::uint64_t nan = 0;
  std::uint64_t max_with_nan = 0;
  bool has_inf = false;
  bool has_nan = false;
  bool has_denormal = false;
};

// Each thread starts with a different accessor, so that first use comes through all of them.
void observe(int first, Observation& seen) {
  constexpr int kAccessors = 7;
  for (int step = 0; step < kAccessors; ++step) {
    switch ((first + step) % kAccessors) {
      case 0:
        seen.inf_pos = bits(ZvMfDouble::inf_pos());
        break;
      case 1:
        seen.inf_neg = bits(ZvMfDouble::inf_neg());
        break;
      case 2:
        seen.nan = bits(ZvMfDouble::nan());
        break;
      case 3:
        seen.max_with_nan = bits(ZvMfDouble::max(1.0, from_bits(kPayloadNanBits)));
        break;
      case 4:
        seen.has_inf = ZvMfDouble::has_inf();
        break;
      case 5:
        seen.has_nan = ZvMfDouble::has_nan();
        break;
      case 6:
        seen.has_denormal = ZvMfDouble::has_denormal();
        break;
    }
  }
}

// Releases the threads together once all have started, runs them, and reports how many saw a
// value other than the expected one. Runs in a child process.
int count_threads_with_wrong_values() {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<Observation> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      observe(t, seen[static_cast<std::size_t>(t)]);
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  go.store(true);
  for (std::thread& thread : threads) thread.join();

  int wrong = 0;
  for (int t = 0; t < kThreads; ++t) {
    const Observation& s = seen[static_cast<std::size_t>(t)];
    if (s.inf_pos != kPositiveInfinityBits || s.inf_neg != kNegativeInfinityBits ||
        s.nan != kDefaultNanBits || s.max_with_nan != kDefaultNanBits || !s.has_inf || !s.has_nan ||
        !s.has_denormal) {
      std::fprintf(
          stderr,
          "thread %d saw inf_pos %016llx inf_neg %016llx nan %016llx max %016llx "
          "has_inf %d has_nan %d has_denormal %d\n",
          t, static_cast<unsigned long long>(s.inf_pos), static_cast<unsigned long long>(s.inf_neg),
          static_cast<unsigned long long>(s.nan), static_cast<unsigned long long>(s.max_with_nan),
          s.has_inf, s.has_nan, s.has_denormal);
      ++wrong;
    }
  }
  return wrong;
}

TEST(ZvMfThreads, FirstUseFromManyThreads) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // std::exit lets ThreadSanitizer replace the exit status when it has reported a race.
    EXPECT_EXIT(std::exit(count_threads_with_wrong_values()), testing::ExitedWithCode(0), "");
  }
}

}  // namespace

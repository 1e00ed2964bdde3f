// Shared pieces of the solver tests: sentinel out-parameters that show whether a solver wrote
// them, and a hook that records every failed check.
#ifndef ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H
#define ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ctb_assertion.h"
#include "support/double_bits.h"

// A quiet NaN with a payload no arithmetic produces: a root still holding it was never written.
constexpr std::uint64_t kUntouchedBits = 0x7FF85EED0BADF00Dull;
constexpr int kUntouchedCount = 12345;
// Stands for any NaN other than kUntouchedBits in a table of expected roots.
constexpr std::uint64_t kAnyNaNBits = 0x7FF8000000000000ull;

inline void ExpectRootBits(double root, std::uint64_t expected_bits) {
  if (expected_bits == kAnyNaNBits) {
    EXPECT_TRUE(std::isnan(root));
    EXPECT_NE(bits(root), kUntouchedBits) << "the NaN root must be written";
  } else {
    EXPECT_EQ(bits(root), expected_bits) << root;
  }
}

struct HookCall {
  std::string file;
  int line;
};

// Installs a hook that records every call for the lifetime of the object.
class ScopedHookRecorder {
 public:
  ScopedHookRecorder() : previous_(ctb_assertion_handler) {
    calls_.clear();
    ctb_assertion_handler = &Record;
  }
  ScopedHookRecorder(const ScopedHookRecorder&) = delete;
  ScopedHookRecorder& operator=(const ScopedHookRecorder&) = delete;
  ~ScopedHookRecorder() { ctb_assertion_handler = previous_; }
  const std::vector<HookCall>& calls() const { return calls_; }

 private:
  static void Record(const char* file, int line) { calls_.push_back({file, line}); }

  static inline std::vector<HookCall> calls_;
  ctb_assertion_handler_type previous_;
};

// Whether the check that made `call` stands in `source`, named relative to the source root
// (src/zvmf_linear_equation.cpp), as the library's checks name their files.
inline bool FromSource(const HookCall& call, const char* source) { return call.file == source; }

#endif  // ZVMF_TESTS_SUPPORT_SOLVER_CHECKS_H

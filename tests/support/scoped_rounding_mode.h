// Setting the rounding mode of the calling thread (std::fesetround) for a scope. A program that
// uses it is compiled with -frounding-math, so that the compiler does not fold its own operations
// as if they rounded to nearest, nor move them across the change of mode.
#ifndef ZVMF_TESTS_SUPPORT_SCOPED_ROUNDING_MODE_H
#define ZVMF_TESTS_SUPPORT_SCOPED_ROUNDING_MODE_H

#include <gtest/gtest.h>

#include <cfenv>

namespace zvmf_test {

// Sets the rounding mode for the lifetime of the object, and restores the previous one after.
class ScopedRoundingMode {
 public:
  explicit ScopedRoundingMode(int mode) : previous_(std::fegetround()) {
    EXPECT_EQ(std::fesetround(mode), 0);
  }
  ScopedRoundingMode(const ScopedRoundingMode&) = delete;
  ScopedRoundingMode& operator=(const ScopedRoundingMode&) = delete;
  ~ScopedRoundingMode() { std::fesetround(previous_); }

 private:
  int previous_;
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_SCOPED_ROUNDING_MODE_H

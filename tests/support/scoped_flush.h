// Flushing subnormals in the calling thread, as hosts switch it on: x86's MXCSR, whose FTZ bit (15)
// flushes subnormal results to zero and whose DAZ bit (6) reads subnormal operands as zero. Other
// processors have no MXCSR; the tests that flush skip there, and say why (kNoMxcsr).
#ifndef ZVMF_TESTS_SUPPORT_SCOPED_FLUSH_H
#define ZVMF_TESTS_SUPPORT_SCOPED_FLUSH_H

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define ZVMF_TEST_HAS_MXCSR 1
#else
#include <stdexcept>
#define ZVMF_TEST_HAS_MXCSR 0
#endif

namespace zvmf_test {

constexpr bool kHasMxcsr = ZVMF_TEST_HAS_MXCSR;
constexpr const char* kNoMxcsr =
    "the tests flush subnormals through x86's MXCSR, which this processor does not have";
constexpr unsigned kFlushToZero = 1u << 15;
constexpr unsigned kDenormalsAreZero = 1u << 6;

// Sets the given MXCSR bits for its lifetime, and restores the register after. Without an MXCSR it
// throws, failing the test that should have skipped.
class ScopedFlush {
 public:
  explicit ScopedFlush(unsigned bits) : saved_(Read()) { Write(saved_ | bits); }
  ScopedFlush(const ScopedFlush&) = delete;
  ScopedFlush& operator=(const ScopedFlush&) = delete;
  ~ScopedFlush() { Write(saved_); }

 private:
#if ZVMF_TEST_HAS_MXCSR
  static unsigned Read() { return _mm_getcsr(); }
  static void Write(unsigned value) { _mm_setcsr(value); }
#else
  static unsigned Read() { throw std::logic_error(kNoMxcsr); }
  static void Write(unsigned) {}
#endif

  unsigned saved_;
};

}  // namespace zvmf_test

#endif  // ZVMF_TESTS_SUPPORT_SCOPED_FLUSH_H

// No public call allocates memory, with or without a hook installed, once each has been called a
// first time.
//
// The program replaces the global operator new and operator delete, and interposes the C
// allocation functions (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign) with
// wrappers that count and forward to glibc's __libc_* entry points. Symbols of the executable come
// first in the dynamic linker's search, so calls from the libraries count as well. Under
// AddressSanitizer and ThreadSanitizer, whose runtimes own the C allocation functions, only
// operator new is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "ctb_assertion.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZVMF_TEST_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZVMF_TEST_SANITIZER_OWNS_MALLOC 1
#endif
#endif

namespace {

std::atomic<long> operator_new_calls{0};
std::atomic<long> malloc_calls{0};

void* CountedNew(std::size_t size) {
  operator_new_calls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedNew(std::size_t size, std::align_val_t alignment) {
  operator_new_calls.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The array and nothrow forms of the standard library call these.
void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return CountedAlignedNew(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(ZVMF_TEST_SANITIZER_OWNS_MALLOC)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  malloc_calls.fetch_add(1, std::memory_order_relaxed);
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *result = p;
  return 0;
}
}  // extern "C"
#endif

namespace {

// Allocations made while it lives.
class AllocationCounter {
 public:
  AllocationCounter()
      : operator_new_start_(operator_new_calls.load()), malloc_start_(malloc_calls.load()) {}
  long operator_new_calls_seen() const { return operator_new_calls.load() - operator_new_start_; }
  long malloc_calls_seen() const { return malloc_calls.load() - malloc_start_; }

 private:
  long operator_new_start_;
  long malloc_start_;
};

// Results go here, so that no call is optimised away.
volatile double double_sink;
volatile long integer_sink;

// Arguments that take every branch: zeros of both signs, subnormals, the ends of the normal range,
// infinities, NaN, and coefficients inside and beyond the quadratic solver's unscaled range.
const double kValues[] = {0.0,
                          -0.0,
                          0x1p-1074,
                          -0x1p-1060,
                          0x1p-1022,
                          0.75,
                          -8.0,
                          1.0,
                          2.0,
                          -3.0,
                          1e200,
                          -1e300,
                          1e-300,
                          0x1p251,
                          0x1p-251,
                          1.7976931348623157e308,
                          HUGE_VAL,
                          -HUGE_VAL,
                          __builtin_nan("")};

// Coefficients for the solvers: two roots, a double root, none, the linear fallbacks, the scaled
// and dominant-linear-term paths, and non-finite ones.
const double kEquations[][3] = {{2.0, -3.0, 1.0},
                                {1.0, 2.0, 1.0},
                                {1.0, 0.0, 1.0},
                                {4.0, 2.0, 0.0},
                                {0.0, 0.0, 0.0},
                                {3.0, 0.0, 0.0},
                                {1e300, 1e-300, 0.0},
                                {1.0, 1e200, 1.0},
                                {1e-300, 1.0, 1e-300},
                                {1e300, -1e300, 1e300},
                                {0.0, 1e300, 1e-300},
                                {0.0, 0.0, 1e-300},
                                {1.0, -2.000000014901161, 1.0000000149011612},
                                {HUGE_VAL, 1.0, 1.0},
                                {1.0, __builtin_nan(""), 1.0},
                                {-HUGE_VAL, 0.0, -1.0},
                                {0x1p-1074, 0x1p-1073, 0x1p-1074}};

void CallAccessors() {
  integer_sink = ZvMf::package_id() != nullptr;
  integer_sink = VELTRAN_QOPH_INTERNAL_ZORVzvmf();
  integer_sink = ZvMfDouble::radix() + ZvMfDouble::dig() + ZvMfDouble::dig10_in_out() +
                 ZvMfDouble::dig10_out_in() + ZvMfDouble::exp_min() + ZvMfDouble::exp_max();
  double_sink = ZvMfDouble::eps() + ZvMfDouble::val_max() + ZvMfDouble::val_min_pos_normal() +
                ZvMfDouble::val_min_pos();
  integer_sink = ZvMfDouble::has_inf() + ZvMfDouble::has_nan() + ZvMfDouble::has_denormal();
  double_sink = ZvMfDouble::inf_pos() + ZvMfDouble::inf_neg() + ZvMfDouble::nan();
}

void CallAssignments() {
  ZvMf package;
  ZvMfDouble model;
  ZvMfLinearEquation linear;
  ZvMfQuadraticEquation quadratic;
  package = ZvMf();
  model = ZvMfDouble();
  linear = ZvMfLinearEquation();
  quadratic = ZvMfQuadraticEquation();
}

void CallSingleValueOperations() {
  for (const double x : kValues) {
    double_sink = ZvMfDouble::abs(x);
    double_sink = ZvMfDouble::ceil(x);
    double_sink = ZvMfDouble::floor(x);
    double_sink = ZvMfDouble::log10(x);
    double_sink = ZvMfDouble::sqrt(x);
    double_sink = ZvMfDouble::scalr(x, -1100);
    double_sink = ZvMfDouble::scalr(x, 1100);
    integer_sink = ZvMfDouble::logr(x);
    integer_sink = ZvMfDouble::is_nan(x) + ZvMfDouble::is_finite(x) + ZvMfDouble::is_inf(x) +
                   ZvMfDouble::is_normal(x) + ZvMfDouble::is_denormal(x);
    double_sink = ZvMfDouble::sgn(x) + ZvMfDouble::sgn_lhl(x) + ZvMfDouble::sgn_rhl(x);
  }
}

void CallPairOperations() {
  for (const double a : kValues) {
    for (const double b : kValues) {
      double_sink = ZvMfDouble::mod(a, b);
      double_sink = ZvMfDouble::pow(a, b);
      double_sink = ZvMfDouble::max(a, b);
      double_sink = ZvMfDouble::min(a, b);
      double_sink = ZvMfDouble::dev_abs(a, b);
      double_sink = ZvMfDouble::dev_rel(a, b);
      double_sink = ZvMfDouble::err_rel(a, b);
    }
  }
}

void CallToleranceTests() {
  const double tolerances[] = {1e-9, 0.0, -1.0, __builtin_nan("")};
  for (const double a : kValues) {
    for (const double b : kValues) {
      for (const double tolerance : tolerances) {
        integer_sink = ZvMfDouble::dev_le_tol(a, b, tolerance, 1e-9);
        integer_sink = ZvMfDouble::err_le_tol(a, b, 1e-9, tolerance);
      }
    }
  }
}

void CallSolvers() {
  for (const auto& c : kEquations) {
    int n = 0;
    double x1 = 0.0;
    double x2 = 0.0;
    ZvMfLinearEquation::solve(c[0], c[1], n, x1);
    ZvMfLinearEquation::solve(c, n, x1);
    ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
    ZvMfQuadraticEquation::solve(c, n, x1, x2);
    ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x1);  // fails the order check
    integer_sink = n;
    double_sink = x1;
  }
}

// The batch solver over the equations above, in several blocks of every width and a tail.
void CallBatchSolver() {
  constexpr std::size_t kCount = 4 * std::size(kEquations) + 3;
  double c0[kCount], c1[kCount], c2[kCount], x1[kCount], x2[kCount];
  int n[kCount];
  for (std::size_t i = 0; i < kCount; ++i) {
    const auto& c = kEquations[i % std::size(kEquations)];
    c0[i] = c[0];
    c1[i] = c[1];
    c2[i] = c[2];
  }
  ZvMfQuadraticEquation::solve_batch(kCount, c0, c1, c2, n, x1, x2);
  integer_sink = n[0];
}

struct PublicCalls {
  const char* name;
  void (*call)();
};

const PublicCalls kPublicCalls[] = {
    {"package identity, marker and accessors", &CallAccessors},
    {"copy assignments", &CallAssignments},
    {"classification, logr, signs and math wrappers", &CallSingleValueOperations},
    {"max, min, mod, pow and deviations", &CallPairOperations},
    {"tolerance tests", &CallToleranceTests},
    {"linear and quadratic solvers", &CallSolvers},
    {"batch quadratic solver", &CallBatchSolver},
};

long failed_checks = 0;
void CountFailedCheck(const char*, int) { ++failed_checks; }

// Every public call, after a first call of each, allocates nothing, with no hook and with one.
TEST(NoAllocation, PublicCallsAllocateNothing) {
  const ctb_assertion_handler_type hooks[] = {nullptr, &CountFailedCheck};
  for (const PublicCalls& calls : kPublicCalls) calls.call();
  for (const ctb_assertion_handler_type hook : hooks) {
    ctb_assertion_handler = hook;
    for (const PublicCalls& calls : kPublicCalls) {
      SCOPED_TRACE(calls.name);
      SCOPED_TRACE(hook == nullptr ? "no hook" : "counting hook");
      const AllocationCounter counter;
      calls.call();
      EXPECT_EQ(counter.operator_new_calls_seen(), 0);
      EXPECT_EQ(counter.malloc_calls_seen(), 0);
    }
    ctb_assertion_handler = nullptr;
  }
  EXPECT_GT(failed_checks, 0) << "the hook run must go through failing checks";
}

// The counters see allocations made by the program and by shared libraries.
TEST(NoAllocation, CountersSeeOperatorNew) {
  const AllocationCounter counter;
  void* p = ::operator new(64);
  ::operator delete(p);
  EXPECT_EQ(counter.operator_new_calls_seen(), 1);
  // The core library's ZvString copies its text into a std::string, which allocates through
  // operator new from inside that library when the text does not fit the string's inline buffer.
  const ZvString text("a text that does not fit into a short-string buffer");
  EXPECT_GE(counter.operator_new_calls_seen(), 2);
}

TEST(NoAllocation, CountersSeeMalloc) {
#if defined(ZVMF_TEST_SANITIZER_OWNS_MALLOC)
  GTEST_SKIP() << "the sanitizer runtime owns malloc; only operator new is counted";
#else
  void* (*volatile allocate)(std::size_t) = &std::malloc;
  const AllocationCounter counter;
  void* p = allocate(64);
  std::free(p);
  EXPECT_EQ(counter.malloc_calls_seen(), 1);
  // strdup allocates from inside libc, through the interposed malloc. (Called through a volatile
  // pointer too: compilers may drop a strdup whose copy is only freed.)
  char* (*volatile duplicate)(const char*) = &strdup;
  char* copy = duplicate("text");
  std::free(copy);
  EXPECT_EQ(counter.malloc_calls_seen(), 2);
#endif
}

}  // namespace

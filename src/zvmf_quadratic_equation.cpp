// ZvMfQuadraticEquation: the class's members, the checks of the quadratic solver, and the binding
// of solve and solve_batch to the versions of src/quadratic/target.cpp, one for each target of the
// table in src/quadratic/targets.cmake. The algorithm, written once over lanes, is
// src/quadratic/algorithm.h; its drivers are scalar_driver.h and batch_driver.h beside it.
#include "zvmf_quadratic_equation.h"

#include <cstddef>

#include "quadratic/operations_scalar.h"
// The operations come first: the algorithm's templates find them by name.
#include "quadratic/scalar_driver.h"
#include "quadratic/targets.h"
#include "zvmf_double.h"

namespace zvmf_quadratic {
namespace {

double discriminant_with_checks(double a, double b, double c);

// The solver while a hook is installed: every check of the solver stands in this file, and this
// one compilation serves every target, so the hook receives the same calls whichever version runs.
// The rounding errors come from splitting, on every CPU, with the same bits as fused
// multiply-subtracts.
struct Checked {
  static constexpr bool kFusedMultiplyAdd = false;
  static void check_coefficients(double c0, double c1, double c2) {
    ZVMF_CHECK(ZvMfDouble::is_finite(c0));
    ZVMF_CHECK(ZvMfDouble::is_finite(c1));
    ZVMF_CHECK(ZvMfDouble::is_finite(c2));
  }
  static double discriminant(double a, double b, double c) {
    return discriminant_with_checks(a, b, c);
  }
  // Reads the roots back from the out-parameters: where x1 and x2 are one variable, it fails.
  static void check_root_order(const double& x1, const double& x2) { ZVMF_CHECK(x2 > x1); }
};

double discriminant_with_checks(double a, double b, double c) {
  ZVMF_CHECK(ZvMfDouble::is_finite(a));
  ZVMF_CHECK(ZvMfDouble::is_finite(b));
  ZVMF_CHECK(ZvMfDouble::is_finite(c));
  return corrected_discriminant<Checked>(a, b, c);
}

}  // namespace

void solve_with_checks(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  solve_one<Checked>(c0, c1, c2, n, x1, x2);
}

}  // namespace zvmf_quadratic

double ZvMfQuadraticEquation::discriminant(double a, double b, double c) {
  return zvmf_quadratic::discriminant_with_checks(a, b, c);
}

void ZvMfQuadraticEquation::solve(const double* c, int& n, double& x1, double& x2) {
  solve(c[0], c[1], c[2], n, x1, x2);
}

ZvMfQuadraticEquation& ZvMfQuadraticEquation::operator=(const ZvMfQuadraticEquation&) {
  return *this;
}

#if ZVMF_QUADRATIC_DISPATCH

// ZvMfQuadraticEquation::solve and ZvMfQuadraticEquation::solve_batch are indirect functions
// (STT_GNU_IFUNC): the dynamic loader calls a resolver below once, when it binds the symbol, and
// every later call goes straight to the version chosen for this CPU, the first target of the table
// that it runs, through the same PLT slot as an ordinary function.
namespace {

// The resolvers run while the loader relocates the library, before any constructor, sanitizer
// runtimes included, and may call nothing that is not relocated yet: they read only the CPU model,
// which __builtin_cpu_init fills in first, and are left out of sanitizer and coverage
// instrumentation, whose callbacks would be such calls.
#if defined(__clang__)
#define ZVMF_RESOLVER \
  extern "C" __attribute__((no_sanitize("address", "thread", "undefined", "coverage")))
#else
#define ZVMF_RESOLVER \
  extern "C" __attribute__((no_sanitize("address", "thread", "undefined"), no_sanitize_coverage))
#endif

}  // namespace

// The table's last target runs on every CPU of the processor, so each resolver returns.
#define ZVMF_RETURN_IF_SUPPORTED(name, lanes, features, supported) \
  if (supported) return &zvmf_quadratic_##name::ZVMF_BOUND_FUNCTION;

ZVMF_RESOLVER zvmf_quadratic::SolveFunction zvmf_resolve_quadratic_solve() {
  __builtin_cpu_init();
#define ZVMF_BOUND_FUNCTION solve
  ZVMF_QUADRATIC_TARGETS(ZVMF_RETURN_IF_SUPPORTED)
#undef ZVMF_BOUND_FUNCTION
  __builtin_unreachable();
}

ZVMF_RESOLVER zvmf_quadratic::SolveBatchFunction zvmf_resolve_quadratic_solve_batch() {
  __builtin_cpu_init();
#define ZVMF_BOUND_FUNCTION solve_batch
  ZVMF_QUADRATIC_TARGETS(ZVMF_RETURN_IF_SUPPORTED)
#undef ZVMF_BOUND_FUNCTION
  __builtin_unreachable();
}

// The two members as indirect functions, under their mangled names (C++ cannot attach a resolver
// to a member function). A wrong name leaves the member undefined, which every program that calls
// it fails to link, and the export test lists both.
extern "C" void zvmf_quadratic_solve(double, double, double, int&, double&,
                                     double&) __asm__("_ZN21ZvMfQuadraticEquation5solveEdddRiRdS1_")
    __attribute__((ifunc("zvmf_resolve_quadratic_solve"), visibility("default")));
extern "C" void zvmf_quadratic_solve_batch(
    std::size_t, const double*, const double*, const double*, int*, double*,
    double*) __asm__("_ZN21ZvMfQuadraticEquation11solve_batchEmPKdS1_S1_PiPdS3_")
    __attribute__((ifunc("zvmf_resolve_quadratic_solve_batch"), visibility("default")));

#else

// One target: solve and solve_batch are its versions, called directly.
#define ZVMF_DEFINE_MEMBERS(name, lanes, features, supported)                                    \
  void ZvMfQuadraticEquation::solve(double c0, double c1, double c2, int& n, double& x1,         \
                                    double& x2) {                                                \
    zvmf_quadratic_##name::solve(c0, c1, c2, n, x1, x2);                                         \
  }                                                                                              \
  void ZvMfQuadraticEquation::solve_batch(std::size_t count, const double* c0, const double* c1, \
                                          const double* c2, int* n, double* x1, double* x2) {    \
    zvmf_quadratic_##name::solve_batch(count, c0, c1, c2, n, x1, x2);                            \
  }
ZVMF_QUADRATIC_TARGETS(ZVMF_DEFINE_MEMBERS)
#undef ZVMF_DEFINE_MEMBERS

#endif

// ZvMfQuadraticEquation's exported functions. solve and solve_batch are indirect functions
// (STT_GNU_IFUNC): the dynamic loader calls a resolver below once, when it binds the symbol, and
// every later call goes straight to the version that the resolver chose for this CPU, through the
// same PLT slot as an ordinary function. The header declares them as ordinary static members.
#include <cstddef>

#include "zvmf_quadratic_equation.h"
#include "zvmf_quadratic_targets.h"

namespace {

using SolveFunction = void (*)(double, double, double, int&, double&, double&);
using SolveBatchFunction = void (*)(std::size_t, const double*, const double*, const double*, int*,
                                    double*, double*);

// The resolvers run while the loader relocates the library, before any constructor, sanitizer
// runtimes included, and may call nothing that is not relocated yet: they read only the CPU model,
// which __builtin_cpu_init fills in first, and are left out of sanitizer and coverage
// instrumentation, whose callbacks would be such calls.
#if defined(__clang__)
#define ZVMF_UNINSTRUMENTED \
  __attribute__((no_sanitize("address", "thread", "undefined", "coverage")))
#else
#define ZVMF_UNINSTRUMENTED \
  __attribute__((no_sanitize("address", "thread", "undefined"), no_sanitize_coverage))
#endif
#define ZVMF_RESOLVER extern "C" ZVMF_UNINSTRUMENTED
// The resolvers' helpers, inlined into them.
#define ZVMF_RESOLVER_HELPER ZVMF_UNINSTRUMENTED __attribute__((always_inline)) inline

ZVMF_RESOLVER_HELPER bool has_fma() {
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
}
ZVMF_RESOLVER_HELPER bool has_avx2() { return has_fma() && __builtin_cpu_supports("avx2"); }
ZVMF_RESOLVER_HELPER bool has_avx512() {
  return has_avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl");
}

}  // namespace

ZVMF_RESOLVER SolveFunction zvmf_resolve_quadratic_solve() {
  __builtin_cpu_init();
  return has_fma() ? &zvmf_quadratic_fma::solve : &zvmf_quadratic_baseline::solve;
}

ZVMF_RESOLVER SolveBatchFunction zvmf_resolve_quadratic_solve_batch() {
  __builtin_cpu_init();
  if (has_avx512()) return &zvmf_quadratic_avx512::solve_batch;
  if (has_avx2()) return &zvmf_quadratic_avx2::solve_batch;
  if (has_fma()) return &zvmf_quadratic_fma::solve_batch;
  return &zvmf_quadratic_baseline::solve_batch;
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

// The discriminant keeps the splitting algorithm on every CPU, so that its results do not depend on
// the CPU even where a splitting product overflows; the solvers use the other versions only where
// all agree.
double ZvMfQuadraticEquation::discriminant(double a, double b, double c) {
  return zvmf_quadratic_baseline::discriminant(a, b, c);
}

void ZvMfQuadraticEquation::solve(const double* c, int& n, double& x1, double& x2) {
  solve(c[0], c[1], c[2], n, x1, x2);
}

ZvMfQuadraticEquation& ZvMfQuadraticEquation::operator=(const ZvMfQuadraticEquation&) {
  return *this;
}

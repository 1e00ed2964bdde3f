// The quadratic solver compiled for each instruction-set target that the library chooses between
// when it is loaded. src/zvmf_quadratic_equation.cpp is compiled once per target, into the
// namespace named here; every target computes the same bits and makes the same hook calls.
#ifndef ZVMF_QUADRATIC_TARGETS_H
#define ZVMF_QUADRATIC_TARGETS_H

#include <cstddef>

// The entry points of one target: ZvMfQuadraticEquation's solve and solve_batch, and the
// discriminant, with the same contracts.
#define ZVMF_DECLARE_QUADRATIC_TARGET(target)                                               \
  namespace target {                                                                        \
  double discriminant(double a, double b, double c);                                        \
  void solve(double c0, double c1, double c2, int& n, double& x1, double& x2);              \
  void solve_batch(std::size_t count, const double* c0, const double* c1, const double* c2, \
                   int* n, double* x1, double* x2);                                         \
  }

// x86-64 as it is: SSE2, one equation at a time, the discriminant's rounding errors by splitting.
ZVMF_DECLARE_QUADRATIC_TARGET(zvmf_quadratic_baseline)
// AVX and FMA: one equation at a time, the rounding errors by fused multiply-add.
ZVMF_DECLARE_QUADRATIC_TARGET(zvmf_quadratic_fma)
// AVX2 and FMA: the batch solver takes four equations at once.
ZVMF_DECLARE_QUADRATIC_TARGET(zvmf_quadratic_avx2)
// AVX-512 (F, DQ, VL) with AVX2 and FMA: the batch solver takes eight equations at once.
ZVMF_DECLARE_QUADRATIC_TARGET(zvmf_quadratic_avx512)

#undef ZVMF_DECLARE_QUADRATIC_TARGET

#endif  // ZVMF_QUADRATIC_TARGETS_H

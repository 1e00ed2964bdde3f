// The C interface: each function forwards to its C++ counterpart, so that the results, the
// out-parameters written and the checks are that function's. The functions are noexcept, so that
// an exception thrown by the assertion hook ends the process at this boundary (std::terminate)
// instead of unwinding into C frames, which have no unwind information to pass through.
#include "zvmf_c.h"

#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

extern "C" {

int zvmf_quadratic_solve(double c0, double c1, double c2, double* x1, double* x2) noexcept {
  int n = 0;
  ZvMfQuadraticEquation::solve(c0, c1, c2, n, *x1, *x2);
  return n;
}

void zvmf_quadratic_solve_batch(size_t count, const double* c0, const double* c1, const double* c2,
                                int* n, double* x1, double* x2) noexcept {
  ZvMfQuadraticEquation::solve_batch(count, c0, c1, c2, n, x1, x2);
}

int zvmf_linear_solve(double c0, double c1, double* x) noexcept {
  int n = 0;
  ZvMfLinearEquation::solve(c0, c1, n, *x);
  return n;
}

int zvmf_dev_le_tol(double a, double b, double ta, double tr) noexcept {
  return ZvMfDouble::dev_le_tol(a, b, ta, tr) ? 1 : 0;
}

int zvmf_err_le_tol(double a, double b, double ta, double tr) noexcept {
  return ZvMfDouble::err_le_tol(a, b, ta, tr) ? 1 : 0;
}

const char* zvmf_version(void) noexcept { return ZVMF_VERSION; }

}  // extern "C"

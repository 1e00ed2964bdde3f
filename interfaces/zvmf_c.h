/* The C interface of ZORVzvmf: the solvers and tolerance tests for callers in C and in any
 * language that calls C (Fortran, Rust, Julia, Python through ctypes). It compiles as C99, C11
 * and later and as C++.
 *
 * Each function calls its C++ counterpart and gives exactly what that gives: the same counts, the
 * same root bits, the same out-parameters written or left untouched, and the same checks through
 * the same assertion hook, ctb_assertion_handler of ctb_assertion.h. The pointers name the
 * variables that the C++ references would; none may be null, except the arrays of
 * zvmf_quadratic_solve_batch with count 0.
 *
 * A hook that throws: a C caller cannot receive a C++ exception, so none leaves these functions.
 * An exception that the hook throws during a call ends the process through std::terminate, as an
 * exception reaching any noexcept C++ function does. A hook for C callers records, aborts or
 * returns. */
#ifndef ZVMF_C_H
#define ZVMF_C_H

#include <stddef.h>

#include "zvmf_version.h"

#if defined(ZVMF_BUILDING_LIBRARY)
#define ZVMF_C_API __attribute__((visibility("default")))
#else
#define ZVMF_C_API
#endif

#ifdef __cplusplus
#define ZVMF_C_NOEXCEPT noexcept
extern "C" {
#else
#define ZVMF_C_NOEXCEPT
#endif

/* Solves c0 + c1 x + c2 x^2 = 0 and returns the root count n, as
 * ZvMfQuadraticEquation::solve(c0, c1, c2, n, *x1, *x2): -1 when every x is a root, 0 when there
 * is none, 1 for the linear root in *x1 (c2 zero, *x2 not written), 2 for *x1 <= *x2 (equal for a
 * double root). The roots are written only when the count says they hold one. */
ZVMF_C_API int zvmf_quadratic_solve(double c0, double c1, double c2, double* x1,
                                    double* x2) ZVMF_C_NOEXCEPT;

/* Solves count equations, as ZvMfQuadraticEquation::solve_batch: element i as
 * zvmf_quadratic_solve(c0[i], c1[i], c2[i], &x1[i], &x2[i]) with its count in n[i], however the
 * arrays overlap. */
ZVMF_C_API void zvmf_quadratic_solve_batch(size_t count, const double* c0, const double* c1,
                                           const double* c2, int* n, double* x1,
                                           double* x2) ZVMF_C_NOEXCEPT;

/* Solves c0 + c1 x = 0 and returns the root count, as ZvMfLinearEquation::solve(c0, c1, n, *x):
 * -1 when every x is a root, 0 when there is none, 1 with the root in *x, which is written only
 * then. */
ZVMF_C_API int zvmf_linear_solve(double c0, double c1, double* x) ZVMF_C_NOEXCEPT;

/* 1 when a and b agree within the absolute tolerance ta or the relative tolerance tr, the relative
 * measure dividing by the larger of |a| and |b|; otherwise 0. As ZvMfDouble::dev_le_tol. */
ZVMF_C_API int zvmf_dev_le_tol(double a, double b, double ta, double tr) ZVMF_C_NOEXCEPT;

/* The same with b the reference: the relative measure divides by |b|. As ZvMfDouble::err_le_tol. */
ZVMF_C_API int zvmf_err_le_tol(double a, double b, double ta, double tr) ZVMF_C_NOEXCEPT;

/* The version of the library that is loaded, "MAJOR.MINOR.PATCH": ZVMF_VERSION of the build that
 * made it, which may be newer than the ZVMF_VERSION that the caller was compiled with. Never
 * null; the string is static. */
ZVMF_C_API const char* zvmf_version(void) ZVMF_C_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* ZVMF_C_H */

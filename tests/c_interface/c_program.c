/* A C program that uses the C interface: the solvers and tolerance tests on equations whose
 * answers are exact, the out-parameters that must stay untouched, and the version. Built as C11
 * with -pedantic (and the header compiled as C99 beside it); exits with 1 on a wrong answer. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "zvmf_c.h"

static int failures = 0;

static void expect(int holds, const char* what) {
  if (!holds) {
    fprintf(stderr, "wrong: %s\n", what);
    ++failures;
  }
}

/* The sign bit tells -0.0 from +0.0. */
static int is_negative_zero(double x) { return x == 0.0 && signbit(x); }

int main(void) {
  /* A root that is never written keeps this value. */
  const double untouched = 12345.0;
  struct quadratic_case {
    double c0, c1, c2;
    int n;
    double x1, x2;
    const char* what;
  };
  static const struct quadratic_case quadratic[] = {
      {2.0, -3.0, 1.0, 2, 1.0, 2.0, "2 - 3x + x^2: 1 and 2"},
      {6.0, 5.0, 1.0, 2, -3.0, -2.0, "6 + 5x + x^2: -3 and -2"},
      {-6.0, -5.0, -1.0, 2, -3.0, -2.0, "-6 - 5x - x^2: -3 and -2"},
      {-4.0, 0.0, 1.0, 2, -2.0, 2.0, "-4 + x^2: -2 and 2"},
      {1.0, 2.0, 1.0, 2, -1.0, -1.0, "1 + 2x + x^2: the double root -1"},
      {1.0, 0.0, 1.0, 0, 12345.0, 12345.0, "1 + x^2: no real root"},
      {4.0, 2.0, 0.0, 1, -2.0, 12345.0, "4 + 2x: the linear root -2, x2 untouched"},
      {0.0, 0.0, 0.0, -1, 12345.0, 12345.0, "0 = 0: every x"},
      {3.0, 0.0, 0.0, 0, 12345.0, 12345.0, "3 = 0: none"},
      {NAN, 1.0, 1.0, 0, 12345.0, 12345.0, "a NaN coefficient: none"},
      /* The corrected discriminant is 2^-54; the plain one, 0, would give a double root. */
      {1.0, -2.0 * (1.0 + 0x1p-27), 1.0 + 0x1p-26, 2, 0.999999985098839, 1.0,
       "nearly double roots: two distinct roots"},
  };
  size_t i;
  for (i = 0; i < sizeof quadratic / sizeof quadratic[0]; ++i) {
    const struct quadratic_case* q = &quadratic[i];
    double x1 = untouched;
    double x2 = untouched;
    const int n = zvmf_quadratic_solve(q->c0, q->c1, q->c2, &x1, &x2);
    expect(n == q->n && fabs(x1 - q->x1) <= 1e-15 * fabs(q->x1) && x2 == q->x2, q->what);
  }
  {
    /* The zero root of x + x^2 is -0.0. */
    double x1 = untouched;
    double x2 = untouched;
    expect(zvmf_quadratic_solve(0.0, 1.0, 1.0, &x1, &x2) == 2 && x1 == -1.0 && is_negative_zero(x2),
           "x + x^2: -1 and -0.0");
  }
  {
    const double c0[] = {2.0, -12.0, 1.0};
    const double c1[] = {-3.0, -1.0, 0.0};
    const double c2[] = {1.0, 1.0, 1.0};
    int n[3] = {0, 0, 0};
    double x1[3] = {untouched, untouched, untouched};
    double x2[3] = {untouched, untouched, untouched};
    zvmf_quadratic_solve_batch(3, c0, c1, c2, n, x1, x2);
    expect(n[0] == 2 && x1[0] == 1.0 && x2[0] == 2.0, "batch: 2 - 3x + x^2");
    expect(n[1] == 2 && x1[1] == -3.0 && x2[1] == 4.0, "batch: -12 - x + x^2");
    expect(n[2] == 0 && x1[2] == untouched && x2[2] == untouched, "batch: 1 + x^2, untouched");
  }
  {
    double x = untouched;
    expect(zvmf_linear_solve(4.0, 2.0, &x) == 1 && x == -2.0, "linear 4 + 2x: -2");
    x = untouched;
    expect(zvmf_linear_solve(0.0, 5.0, &x) == 1 && is_negative_zero(x), "linear 5x: -0.0");
    x = untouched;
    expect(zvmf_linear_solve(0.0, -0.0, &x) == -1 && x == untouched, "linear 0 = 0: every x");
    expect(zvmf_linear_solve(3.0, 0.0, &x) == 0 && x == untouched, "linear 3 = 0: none");
  }
  expect(zvmf_dev_le_tol(1.0, 1.0 + 1e-12, 1e-15, 1e-9) == 1, "dev_le_tol: relative accept");
  expect(zvmf_dev_le_tol(1.0, 1.0 + 1e-12, 1e-15, 1e-13) == 0, "dev_le_tol: relative reject");
  expect(zvmf_dev_le_tol(0.0, 1e-20, 1e-30, 0.5) == 0, "dev_le_tol: relative measure 1");
  expect(zvmf_err_le_tol(1e-20, 0.0, 1e-30, 0.5) == 0, "err_le_tol: relative measure inf");
  expect(zvmf_err_le_tol(1.0, 2.0, 1e-30, 0.5) == 1, "err_le_tol: relative measure 0.5");
  expect(zvmf_dev_le_tol(NAN, NAN, INFINITY, INFINITY) == 0, "dev_le_tol: NaN is never close");
  expect(strcmp(zvmf_version(), ZVMF_VERSION) == 0, "zvmf_version() is ZVMF_VERSION");
  if (failures == 0) printf("C interface of ZORVzvmf %s: all answers right\n", zvmf_version());
  return failures == 0 ? 0 : 1;
}

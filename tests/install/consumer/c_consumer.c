/* A C program of a module that uses the installed library through its C interface: it prints
 * the answers to the equations and tolerance tests of equations.h, one line each, with the roots
 * in hexadecimal ("-" for a root left unwritten), and the version. cpp_answers.cpp prints the
 * C++ interface's answers in the same form: the two outputs must be equal. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "equations.h"
#include "zvmf_c.h"

/* What a root holds before the call: a NaN of all ones, which no arithmetic makes. */
static double unwritten(void) {
  const uint64_t all_ones = UINT64_MAX;
  double x;
  memcpy(&x, &all_ones, sizeof x);
  return x;
}

static void print_root(double x) {
  const double before = unwritten();
  if (memcmp(&x, &before, sizeof x) == 0) {
    printf(" -");
  } else {
    printf(" %a", x);
  }
}

int main(void) {
  size_t i;
  for (i = 0; i < sizeof consumer_equations / sizeof consumer_equations[0]; ++i) {
    const double* c = consumer_equations[i];
    double x1 = unwritten();
    double x2 = unwritten();
    double x = unwritten();
    printf("quadratic %d", zvmf_quadratic_solve(c[0], c[1], c[2], &x1, &x2));
    print_root(x1);
    print_root(x2);
    printf(" linear %d", zvmf_linear_solve(c[0], c[1], &x));
    print_root(x);
    printf("\n");
  }
  for (i = 0; i < sizeof consumer_tolerances / sizeof consumer_tolerances[0]; ++i) {
    const double* t = consumer_tolerances[i];
    printf("dev_le_tol %d err_le_tol %d\n", zvmf_dev_le_tol(t[0], t[1], t[2], t[3]),
           zvmf_err_le_tol(t[0], t[1], t[2], t[3]));
  }
  printf("version %s\n", ZVMF_VERSION);
  return strcmp(zvmf_version(), ZVMF_VERSION) == 0 ? 0 : 1;
}

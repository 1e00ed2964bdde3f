// A program of a module that uses the installed library: it solves (x - 1)(x - 2) = 0 and reads
// the package identity, and exits with a non-zero status on a wrong answer.
#include <cstdio>
#include <cstring>

#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_quadratic_equation.h"

int main() {
  int n = 0;
  double x1 = 0.0;
  double x2 = 0.0;
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x2);
  if (n != 2 || x1 != 1.0 || x2 != 2.0) {
    std::fprintf(stderr, "2 - 3x + x^2 = 0 gave %d root(s), %.17g and %.17g; expected 1 and 2\n", n,
                 x1, x2);
    return 1;
  }
  const char* const package = ZvMf::package_id()->c_str();
  if (std::strcmp(package, "ZvMf") != 0) {
    std::fprintf(stderr, "package identity '%s', expected 'ZvMf'\n", package);
    return 1;
  }
  std::printf("roots 1 and 2, package ZvMf\n");
  return 0;
}

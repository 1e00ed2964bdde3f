// The C++ twin of c_consumer.c: the same equations and tolerance tests through the C++ interface,
// printed in the same form.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "equations.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"
#include "zvmf_version.h"

namespace {

double Unwritten() {
  const std::uint64_t all_ones = UINT64_MAX;
  double x;
  std::memcpy(&x, &all_ones, sizeof x);
  return x;
}

void PrintRoot(double x) {
  const double before = Unwritten();
  // Bytes are compared because a NaN never equals itself under ==; a NaN root with any other bit
  // pattern still goes to the %a branch.
  if (std::memcmp(&x, &before, sizeof x) == 0) {
    std::printf(" -");
  } else {
    std::printf(" %a", x);
  }
}

}  // namespace

int main() {
  for (const auto& c : consumer_equations) {
    int n = 0;
    // Set afresh for each equation, so that a root the solver leaves alone prints as "-" and not
    // as the previous equation's root.
    double x1 = Unwritten();
    double x2 = Unwritten();
    double x = Unwritten();
    ZvMfQuadraticEquation::solve(c[0], c[1], c[2], n, x1, x2);
    std::printf("quadratic %d", n);
    PrintRoot(x1);
    PrintRoot(x2);
    // Drops c[2] and reuses n, whose quadratic count is already printed: 2, -3, 1 has the
    // quadratic roots 1 and 2 but the linear root 2/3.
    ZvMfLinearEquation::solve(c[0], c[1], n, x);
    std::printf(" linear %d", n);
    PrintRoot(x);
    std::printf("\n");
  }
  for (const auto& t : consumer_tolerances) {
    std::printf("dev_le_tol %d err_le_tol %d\n", ZvMfDouble::dev_le_tol(t[0], t[1], t[2], t[3]),
                ZvMfDouble::err_le_tol(t[0], t[1], t[2], t[3]));
  }
  std::printf("version %s\n", ZVMF_VERSION);
  return 0;
}

// Solves a thousand quadratic equations c0 + c1 x + c2 x^2 = 0 in one call of solve_batch: the
// coefficients in three arrays, the root counts and the roots in three more.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "zvmf_quadratic_equation.h"

int main() {
  constexpr std::size_t kCount = 1000;
  std::vector<double> c0(kCount), c1(kCount), c2(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    // Every third equation, (x - m)^2 + 1 = 0, has no real root; the others are (x - m)(x - m - d).
    const double m = static_cast<double>(1 + i % 10);
    const double d = static_cast<double>(i % 3);
    c0[i] = d == 0.0 ? m * m + 1.0 : m * (m + d);
    c1[i] = -(2.0 * m + d);
    c2[i] = 1.0;
  }

  std::vector<int> n(kCount);
  std::vector<double> x1(kCount), x2(kCount);  // written only where n says a root is there
  ZvMfQuadraticEquation::solve_batch(kCount, c0.data(), c1.data(), c2.data(), n.data(), x1.data(),
                                     x2.data());

  for (std::size_t i = 0; i < 4; ++i) {
    std::printf("c0=%g c1=%g c2=%g: n=%d", c0[i], c1[i], c2[i], n[i]);
    if (n[i] == 2) std::printf(" x1=%g x2=%g", x1[i], x2[i]);
    std::printf("\n");
  }
  std::size_t two_roots = 0;
  for (const int count : n) two_roots += count == 2 ? 1 : 0;
  std::printf("%zu of %zu equations have two real roots\n", two_roots, kCount);
  return 0;
}

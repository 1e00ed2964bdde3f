// The textbook loop of vectorised_textbook.h, compiled once for each of its declarations:
// ZVMF_VECTORISED_TEXTBOOK names the function of this compilation.
#include <cmath>
#include <cstddef>

#include "vectorised_textbook.h"

namespace zvmf_bench {

void ZVMF_VECTORISED_TEXTBOOK(std::size_t count, const double* c0, const double* c1,
                              const double* c2, int* n, double* x1, double* x2) {
  for (std::size_t i = 0; i < count; i++) {
    const double a = c2[i], b = c1[i], c = c0[i], d = b * b - 4 * a * c;
    const double r = std::sqrt(d > 0 ? d : 0);
    const double q = -0.5 * (b + std::copysign(r, b)), u = q / a, v = c / q;
    n[i] = d >= 0 ? 2 : 0;
    x1[i] = u < v ? u : v;
    x2[i] = u < v ? v : u;
  }
}

}  // namespace zvmf_bench

// A program of a module that uses the installed library: it solves (x - 1)(x - 2) = 0 alone and,
// with (x + 3)(x - 4) = 0, in a batch, reads the package identity and the version, and exits with
// a non-zero status on a wrong answer.
// The test defines ZVMF_EXPECTED_VERSION, the version of the build it installed, and may define
// ZVMF_EXPECTED_CPLUSPLUS, the __cplusplus of the language standard that it asked for.
#include <cstdio>
#include <cstring>

#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_quadratic_equation.h"
#include "zvmf_version.h"

#ifdef ZVMF_EXPECTED_CPLUSPLUS
static_assert(__cplusplus == ZVMF_EXPECTED_CPLUSPLUS,
              "the library's flags changed the language standard that the consumer chose");
#endif

namespace {

// ZVMF_VERSION must be the expected version, and spelt by the three numbers.
bool CheckVersion() {
  char from_numbers[32];
  std::snprintf(from_numbers, sizeof from_numbers, "%d.%d.%d", ZVMF_VERSION_MAJOR,
                ZVMF_VERSION_MINOR, ZVMF_VERSION_PATCH);
  if (std::strcmp(ZVMF_VERSION, ZVMF_EXPECTED_VERSION) == 0 &&
      std::strcmp(ZVMF_VERSION, from_numbers) == 0) {
    return true;
  }
  std::fprintf(stderr, "ZVMF_VERSION '%s', from the numbers '%s'; expected '%s'\n", ZVMF_VERSION,
               from_numbers, ZVMF_EXPECTED_VERSION);
  return false;
}

bool CheckRoots(const char* equation, int n, double x1, double x2, double low, double high) {
  if (n == 2 && x1 == low && x2 == high) return true;
  std::fprintf(stderr, "%s = 0 gave %d root(s), %.17g and %.17g; expected %g and %g\n", equation, n,
               x1, x2, low, high);
  return false;
}

}  // namespace

int main() {
  if (!CheckVersion()) return 1;
  int n = 0;
  double x1 = 0.0;
  double x2 = 0.0;
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x2);
  if (!CheckRoots("2 - 3x + x^2", n, x1, x2, 1.0, 2.0)) return 1;
  const double c0[] = {2.0, -12.0};
  const double c1[] = {-3.0, -1.0};
  const double c2[] = {1.0, 1.0};
  int batch_n[2] = {};
  double batch_x1[2] = {};
  double batch_x2[2] = {};
  ZvMfQuadraticEquation::solve_batch(2, c0, c1, c2, batch_n, batch_x1, batch_x2);
  if (!CheckRoots("batch: 2 - 3x + x^2", batch_n[0], batch_x1[0], batch_x2[0], 1.0, 2.0) ||
      !CheckRoots("batch: -12 - x + x^2", batch_n[1], batch_x1[1], batch_x2[1], -3.0, 4.0)) {
    return 1;
  }
  const char* const package = ZvMf::package_id()->c_str();
  if (std::strcmp(package, "ZvMf") != 0) {
    std::fprintf(stderr, "package identity '%s', expected 'ZvMf'\n", package);
    return 1;
  }
  std::printf("roots 1 and 2, batch roots 1, 2 and -3, 4, package ZvMf, version %s\n",
              ZVMF_VERSION);
  return 0;
}

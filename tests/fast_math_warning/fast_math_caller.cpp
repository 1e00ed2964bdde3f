// A caller of the inline tolerance tests, compiled by the fast-math checks with varying flags.
#include "zvmf_double.h"

bool AgreeWithinTolerance(double a, double b) {
  return ZvMfDouble::dev_le_tol(a, b, 1e-12, 1e-9) && ZvMfDouble::err_le_tol(a, b, 1e-12, 1e-9);
}

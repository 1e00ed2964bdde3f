// GSL's and Boost.Math's quadratic solvers in the library's calling convention, for the benchmarks
// and the accuracy report, which compare them with ZvMfQuadraticEquation::solve.
#ifndef ZVMF_BENCH_PEER_QUADRATIC_H
#define ZVMF_BENCH_PEER_QUADRATIC_H

#include <gsl/gsl_poly.h>

#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <utility>

#include "quadratic/solver_types.h"

namespace zvmf_bench {

// The library's calling convention: c0 + c1 x + c2 x^2 = 0, the root count n and, when n says so,
// the roots x1 <= x2.
using zvmf_quadratic::SolveFunction;

// gsl_poly_solve_quadratic(a, b, c, ...) solves a x^2 + b x + c = 0 and returns the count of real
// roots, ascending, a double root as two equal ones.
inline void gsl_quadratic_solve(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  n = gsl_poly_solve_quadratic(c2, c1, c0, &x1, &x2);
}

// quadratic_roots(a, b, c) solves a x^2 + b x + c = 0 and returns the roots ascending, or two NaNs
// when it finds no real root: a negative discriminant, or a discriminant whose products overflowed
// to inf - inf.
inline void boost_quadratic_solve(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  const std::pair<double, double> roots = boost::math::tools::quadratic_roots(c2, c1, c0);
  n = std::isnan(roots.first) && std::isnan(roots.second) ? 0 : 2;
  x1 = roots.first;
  x2 = roots.second;
}

}  // namespace zvmf_bench

#endif  // ZVMF_BENCH_PEER_QUADRATIC_H

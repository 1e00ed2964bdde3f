// The signatures of the quadratic solver's two entry points, ZvMfQuadraticEquation::solve and
// solve_batch, as function types and pointers: what every version of the solver provides, what
// the loader binds, and what the tests and benchmarks call. Private to the library, its tests and
// its benchmarks.
#ifndef ZVMF_QUADRATIC_SOLVER_TYPES_H
#define ZVMF_QUADRATIC_SOLVER_TYPES_H

#include <cstddef>

namespace zvmf_quadratic {

// c0 + c1 x + c2 x^2 = 0: the count in n and, where it says so, the roots in x1 <= x2.
using Solve = void(double c0, double c1, double c2, int& n, double& x1, double& x2);
// The same for count equations in arrays.
using SolveBatch = void(std::size_t count, const double* c0, const double* c1, const double* c2,
                        int* n, double* x1, double* x2);

using SolveFunction = Solve*;
using SolveBatchFunction = SolveBatch*;

}  // namespace zvmf_quadratic

#endif  // ZVMF_QUADRATIC_SOLVER_TYPES_H

// The textbook solution of c0 + c1 x + c2 x^2 = 0, the baseline of the quadratic benchmarks.
#ifndef ZVMF_BENCH_TEXTBOOK_QUADRATIC_H
#define ZVMF_BENCH_TEXTBOOK_QUADRATIC_H

namespace zvmf_bench {

// With a = c2, b = c1, c = c0: the discriminant b * b - 4 * a * c; no real root when it is
// negative; otherwise q = -(b + sign(b) sqrt(discriminant)) / 2 and the roots q / a and c / q, put
// in ascending order by std::min and std::max, which compile to minsd and maxsd, not to a branch.
// c2 must be nonzero. Defined in a source file of its own so that, like the library's solver, it
// is called and not inlined into the benchmark loop.
void textbook_quadratic_solve(double c0, double c1, double c2, int& n, double& x1, double& x2);

}  // namespace zvmf_bench

#endif  // ZVMF_BENCH_TEXTBOOK_QUADRATIC_H

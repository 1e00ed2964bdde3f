// Time per equation of ZvMfQuadraticEquation::solve against the textbook formula, GSL's
// gsl_poly_solve_quadratic and Boost.Math's quadratic_roots, each over the same batches, with the
// fraction of correct results as the counter "correct".
#include <gsl/gsl_poly.h>

#include <benchmark/benchmark.h>
#include <boost/math/tools/roots.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "textbook_quadratic.h"
#include "zvmf_quadratic_equation.h"

namespace zvmf_bench {
namespace {

// The library's calling convention; every implementation is adapted to it.
using SolveFunction = void (*)(double c0, double c1, double c2, int& n, double& x1, double& x2);

constexpr SolveFunction zvmf_solve = &ZvMfQuadraticEquation::solve;

void gsl_solve(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  n = gsl_poly_solve_quadratic(c2, c1, c0, &x1, &x2);
}

// quadratic_roots returns two NaNs when there is no real root.
void boost_solve(double c0, double c1, double c2, int& n, double& x1, double& x2) {
  const std::pair<double, double> roots = boost::math::tools::quadratic_roots(c2, c1, c0);
  n = roots.first == roots.first ? 2 : 0;
  x1 = roots.first;
  x2 = roots.second;
}

// Solves the whole batch in every iteration; the roots go to memory, as a caller's would.
template <SolveFunction solve>
void solve_batch(benchmark::State& state, QuadraticDataSet data_set) {
  const std::vector<QuadraticEquation>& equations = quadratic_equations(data_set);
  std::vector<QuadraticRoots> roots(kBatchSize, QuadraticRoots{0, 0.0, 0.0});
  benchmark::DoNotOptimize(roots.data());
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBatchSize; ++i) {
      const QuadraticEquation& equation = equations[i];
      solve(equation.c0, equation.c1, equation.c2, roots[i].n, roots[i].x1, roots[i].x2);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
  state.counters["correct"] = fraction_correct(data_set, roots);
}

struct Implementation {
  const char* name;
  void (*run)(benchmark::State&, QuadraticDataSet);
};

// "textbook" is the baseline of the ratios that bench/ratio_table.py prints.
constexpr Implementation kImplementations[] = {
    {"textbook", solve_batch<textbook_quadratic_solve>},
    {"zvmf", solve_batch<zvmf_solve>},
    {"gsl", solve_batch<gsl_solve>},
    {"boost", solve_batch<boost_solve>},
};

const bool registered = [] {
  for (const QuadraticDataSet data_set : kQuadraticDataSets) {
    for (const Implementation& implementation : kImplementations) {
      const std::string name =
          std::string("quadratic/") + quadratic_data_set_name(data_set) + "/" + implementation.name;
      benchmark::RegisterBenchmark(name.c_str(), implementation.run, data_set);
    }
  }
  return true;
}();

}  // namespace
}  // namespace zvmf_bench

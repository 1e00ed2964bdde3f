// Time per equation of ZvMfQuadraticEquation::solve against the textbook formula, GSL's
// gsl_poly_solve_quadratic and Boost.Math's quadratic_roots, each over the same batches, with the
// fraction of correct results as the counter "correct".
#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "peer_quadratic.h"
#include "textbook_quadratic.h"
#include "zvmf_quadratic_equation.h"

namespace zvmf_bench {
namespace {

constexpr QuadraticSolveFunction zvmf_solve = &ZvMfQuadraticEquation::solve;

// Solves the whole batch in every iteration; the roots go to memory, as a caller's would.
template <QuadraticSolveFunction solve>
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
    {"gsl", solve_batch<gsl_quadratic_solve>},
    {"boost", solve_batch<boost_quadratic_solve>},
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

// Time per equation of ZvMfQuadraticEquation::solve against the textbook formula, GSL's
// gsl_poly_solve_quadratic and Boost.Math's quadratic_roots, each over the same batches, and of
// ZvMfQuadraticEquation::solve_batch against a plain loop of the textbook formula over the same
// arrays and against that loop vectorised by the compiler for this CPU, with the fraction of
// correct results as the counter "correct".
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_data.h"
#include "peer_quadratic.h"
#include "support/dispatched_versions.h"
#include "textbook_quadratic.h"
#include "vectorised_textbook.h"
#include "zvmf_quadratic_equation.h"

namespace zvmf_bench {
namespace {

constexpr SolveFunction zvmf_solve = &ZvMfQuadraticEquation::solve;

// Solves the whole batch in every iteration, one call an equation; the roots go to memory, as a
// caller's would.
template <SolveFunction solve>
void solve_each(benchmark::State& state, QuadraticDataSet data_set) {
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

// The baseline of the batch solver: what a caller writes without one.
void textbook_loop(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
                   double* x1, double* x2) {
  for (std::size_t i = 0; i < count; ++i) {
    textbook_quadratic_solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
  }
}

void zvmf_loop(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
               double* x1, double* x2) {
  for (std::size_t i = 0; i < count; ++i) {
    ZvMfQuadraticEquation::solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
  }
}

// Solves the whole batch from arrays of coefficients into arrays of roots in every iteration.
template <zvmf_quadratic::SolveBatchFunction solve>
void solve_arrays(benchmark::State& state, QuadraticDataSet data_set) {
  const QuadraticCoefficientArrays& c = quadratic_coefficient_arrays(data_set);
  std::vector<int> n(kBatchSize, 0);
  std::vector<double> x1(kBatchSize, 0.0), x2(kBatchSize, 0.0);
  benchmark::DoNotOptimize(n.data());
  benchmark::DoNotOptimize(x1.data());
  benchmark::DoNotOptimize(x2.data());
  for (auto _ : state) {
    solve(kBatchSize, c.c0.data(), c.c1.data(), c.c2.data(), n.data(), x1.data(), x2.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
  std::vector<QuadraticRoots> roots;
  for (std::size_t i = 0; i < kBatchSize; ++i) roots.push_back({n[i], x1[i], x2[i]});
  state.counters["correct"] = fraction_correct(data_set, roots);
}

struct Implementation {
  const char* name;
  void (*run)(benchmark::State&, QuadraticDataSet);
};

struct Group {
  const char* name;
  std::vector<Implementation> implementations;
};

// The first implementation of a group is the baseline of the ratios that bench/ratio_table.py
// prints.
const Group kGroups[] = {
    {"quadratic",
     {{"textbook", solve_each<textbook_quadratic_solve>},
      {"zvmf", solve_each<zvmf_solve>},
      {"gsl", solve_each<gsl_quadratic_solve>},
      {"boost", solve_each<boost_quadratic_solve>}}},
    {"quadratic_batch",
     {{"textbook_loop", solve_arrays<textbook_loop>},
      {"vectorised_textbook", solve_arrays<vectorised_textbook_native>},
      {"zvmf_batch", solve_arrays<&ZvMfQuadraticEquation::solve_batch>},
      {"zvmf_loop", solve_arrays<zvmf_loop>}}},
};

// The CPU's model name and the vector extensions among its flags, as the kernel reports them.
void add_machine_context() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string model = "unknown", extensions;
  for (std::string line; std::getline(cpuinfo, line);) {
    const std::string value =
        line.substr(line.find(':') + 1 < line.size() ? line.find(':') + 2 : line.size());
    if (line.rfind("model name", 0) == 0) model = value;
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream flags(value);
    for (std::string flag; flags >> flag;) {
      if (flag.rfind("sse", 0) == 0 || flag.rfind("avx", 0) == 0 || flag == "fma") {
        extensions += (extensions.empty() ? "" : " ") + flag;
      }
    }
    break;
  }
  benchmark::AddCustomContext("cpu", model);
  benchmark::AddCustomContext("vector_extensions", extensions);
  const zvmf_test::DispatchedVersions versions = zvmf_test::dispatched_versions();
  benchmark::AddCustomContext("zvmf_solve_version", versions.solve);
  benchmark::AddCustomContext("zvmf_solve_batch_version", versions.solve_batch);
}

const bool registered = [] {
  add_machine_context();
  for (const Group& group : kGroups) {
    for (const QuadraticDataSet data_set : kQuadraticDataSets) {
      for (const Implementation& implementation : group.implementations) {
        const std::string name = std::string(group.name) + "/" + quadratic_data_set_name(data_set) +
                                 "/" + implementation.name;
        benchmark::RegisterBenchmark(name.c_str(), implementation.run, data_set);
      }
    }
  }
  return true;
}();

}  // namespace
}  // namespace zvmf_bench

// Every version of the quadratic solver that this CPU can run, called directly rather than through
// the library's dispatch, against the textbook formula over the same arrays: what the versions
// that a CPU like this one would not be given cost here. The program links the library's objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_data.h"
#include "textbook_quadratic.h"
#include "zvmf_quadratic_targets.h"

namespace zvmf_bench {
namespace {

using ArraysFunction = void (*)(std::size_t count, const double* c0, const double* c1,
                                const double* c2, int* n, double* x1, double* x2);
using SolveFunction = void (*)(double c0, double c1, double c2, int& n, double& x1, double& x2);

template <SolveFunction solve>
void each(std::size_t count, const double* c0, const double* c1, const double* c2, int* n,
          double* x1, double* x2) {
  for (std::size_t i = 0; i < count; ++i) solve(c0[i], c1[i], c2[i], n[i], x1[i], x2[i]);
}

void run(benchmark::State& state, QuadraticDataSet data_set, ArraysFunction solve) {
  const QuadraticCoefficientArrays& c = quadratic_coefficient_arrays(data_set);
  std::vector<int> n(kBatchSize, 0);
  std::vector<double> x1(kBatchSize, 0.0), x2(kBatchSize, 0.0);
  for (auto _ : state) {
    solve(kBatchSize, c.c0.data(), c.c1.data(), c.c2.data(), n.data(), x1.data(), x2.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

struct Version {
  const char* name;
  bool runs_here;
  ArraysFunction function;
};

const bool registered = [] {
  __builtin_cpu_init();
  const bool fma = __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
  const bool avx2 = fma && __builtin_cpu_supports("avx2");
  const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  // The first is the baseline of the ratios that bench/ratio_table.py prints.
  const Version versions[] = {
      {"textbook_loop", true, each<textbook_quadratic_solve>},
      {"baseline_scalar", true, each<zvmf_quadratic_baseline::solve>},
      {"fma_scalar", fma, each<zvmf_quadratic_fma::solve>},
      {"avx2_batch", avx2, zvmf_quadratic_avx2::solve_batch},
      {"avx512_batch", avx512, zvmf_quadratic_avx512::solve_batch},
  };
  for (const QuadraticDataSet data_set : kQuadraticDataSets) {
    for (const Version& version : versions) {
      if (!version.runs_here) continue;
      const std::string name = std::string("quadratic_versions/") +
                               quadratic_data_set_name(data_set) + "/" + version.name;
      benchmark::RegisterBenchmark(name.c_str(), run, data_set, version.function);
    }
  }
  return true;
}();

}  // namespace
}  // namespace zvmf_bench

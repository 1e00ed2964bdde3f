// Every version of the quadratic solver that this CPU can run, called directly rather than through
// the library's dispatch, against the textbook formula over the same arrays: what the versions
// that a CPU like this one would not be given cost here. Beside them, the textbook loop that a
// caller would write and let the compiler vectorise, built for this CPU and for AVX2 with FMA: the
// anchors of the batch solvers. The program links the library's objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_data.h"
#include "support/quadratic_versions.h"
#include "textbook_quadratic.h"
#include "vectorised_textbook.h"

namespace zvmf_bench {
namespace {

using zvmf_quadratic::SolveBatchFunction;
using zvmf_quadratic::SolveFunction;

void run(benchmark::State& state, QuadraticDataSet data_set, SolveBatchFunction solve) {
  const QuadraticCoefficientArrays& c = quadratic_coefficient_arrays(data_set);
  std::vector<int> n(kBatchSize, 0);
  std::vector<double> x1(kBatchSize, 0.0), x2(kBatchSize, 0.0);
  for (auto _ : state) {
    solve(kBatchSize, c.c0.data(), c.c1.data(), c.c2.data(), n.data(), x1.data(), x2.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

// A scalar solver over the arrays, one out-of-line call an equation.
void run_each(benchmark::State& state, QuadraticDataSet data_set, SolveFunction solve) {
  const QuadraticCoefficientArrays& c = quadratic_coefficient_arrays(data_set);
  std::vector<int> n(kBatchSize, 0);
  std::vector<double> x1(kBatchSize, 0.0), x2(kBatchSize, 0.0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBatchSize; ++i)
      solve(c.c0[i], c.c1[i], c.c2[i], n[i], x1[i], x2[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

// The uniform equations with every array starting on a page boundary, and the count and root
// arrays `ahead` bytes further into their pages: where a root block's store shares the low 12 bits
// of a later coefficient block's load, the processor may hold the load back until the store is
// done.
void run_placed(benchmark::State& state, std::size_t ahead, SolveBatchFunction solve) {
  constexpr std::size_t kPage = 4096, kPageDoubles = kPage / sizeof(double);
  const QuadraticCoefficientArrays& c = quadratic_coefficient_arrays(QuadraticDataSet::kUniform);
  const std::size_t stride = kBatchSize + 2 * kPageDoubles;
  std::vector<double> storage(6 * stride);
  // Array `array` of the storage, `offset` bytes (a multiple of 8) into its first page.
  const auto placed = [&](std::size_t array, std::size_t offset) {
    double* const start = storage.data() + array * stride;
    const std::size_t into_page = reinterpret_cast<std::uintptr_t>(start) % kPage;
    return start + (kPage - into_page) % kPage / sizeof(double) + offset / sizeof(double);
  };
  double* const c0 = placed(0, 0);
  double* const c1 = placed(1, 0);
  double* const c2 = placed(2, 0);
  std::memcpy(c0, c.c0.data(), kBatchSize * sizeof(double));
  std::memcpy(c1, c.c1.data(), kBatchSize * sizeof(double));
  std::memcpy(c2, c.c2.data(), kBatchSize * sizeof(double));
  int* const n = reinterpret_cast<int*>(placed(3, ahead));
  double* const x1 = placed(4, ahead);
  double* const x2 = placed(5, ahead);
  for (auto _ : state) {
    solve(kBatchSize, c0, c1, c2, n, x1, x2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

const bool registered = [] {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  for (const QuadraticDataSet data_set : kQuadraticDataSets) {
    const std::string set = quadratic_data_set_name(data_set);
    const auto add_arrays = [&](const std::string& name, SolveBatchFunction solve) {
      const std::string full = "quadratic_versions/" + set + "/" + name;
      benchmark::RegisterBenchmark(full.c_str(), run, data_set, solve);
    };
    const auto add_each = [&](const std::string& name, SolveFunction solve) {
      const std::string full = "quadratic_versions/" + set + "/" + name;
      benchmark::RegisterBenchmark(full.c_str(), run_each, data_set, solve);
    };
    // The first is the baseline of the ratios that bench/ratio_table.py prints.
    add_each("textbook_loop", textbook_quadratic_solve);
    add_arrays("vectorised_textbook_native", vectorised_textbook_native);
    if (avx2) add_arrays("vectorised_textbook_avx2", vectorised_textbook_avx2);
    for (const zvmf_test::QuadraticVersion& version : zvmf_test::QuadraticVersions()) {
      if (!version.runs_here) continue;
      add_each(std::string(version.name) + "_scalar", version.solve);
      add_arrays(std::string(version.name) + "_batch", version.solve_batch);
    }
  }
  for (const std::size_t ahead :
       {std::size_t{0}, std::size_t{32}, std::size_t{64}, std::size_t{96}}) {
    const std::string placement = "quadratic_placement/roots_ahead_" + std::to_string(ahead) + "/";
    // The first is the baseline of the ratios that bench/ratio_table.py prints.
    benchmark::RegisterBenchmark((placement + "vectorised_textbook_native").c_str(), run_placed,
                                 ahead, vectorised_textbook_native);
    for (const zvmf_test::QuadraticVersion& version : zvmf_test::QuadraticVersions()) {
      if (!version.runs_here) continue;
      benchmark::RegisterBenchmark((placement + version.name + "_batch").c_str(), run_placed, ahead,
                                   version.solve_batch);
    }
  }
  return true;
}();

}  // namespace
}  // namespace zvmf_bench

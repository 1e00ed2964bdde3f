// Time per call of ZvMfDouble's inline tolerance tests against the plain expression a caller would
// otherwise write, and of its special-value accessors against std::numeric_limits.
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>

#include "bench_data.h"
#include "zvmf_double.h"

namespace zvmf_bench {
namespace {

using ToleranceTest = bool (*)(double a, double b, double ta, double tr);

bool plain_dev_le_tol(double a, double b, double ta, double tr) {
  return std::fabs(a - b) <= ta || std::fabs(a - b) <= tr * std::fmax(std::fabs(a), std::fabs(b));
}

bool plain_err_le_tol(double a, double b, double ta, double tr) {
  return std::fabs(a - b) <= ta || std::fabs(a - b) <= tr * std::fabs(b);
}

// Counts the agreeing pairs of the batch, as a caller's inner loop would. The tolerances are read
// at run time, so that the checks on them are not folded away.
template <ToleranceTest test>
void count_agreeing(benchmark::State& state) {
  const TolerancePairs& pairs = tolerance_pairs();
  const double absolute_tolerance = pairs.absolute_tolerance;
  const double relative_tolerance = pairs.relative_tolerance;
  for (auto _ : state) {
    int agreeing = 0;
    for (std::size_t i = 0; i < kBatchSize; ++i) {
      agreeing += test(pairs.a[i], pairs.b[i], absolute_tolerance, relative_tolerance);
    }
    benchmark::DoNotOptimize(agreeing);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

using SpecialValue = double (*)();

template <SpecialValue value>
void read_special_value(benchmark::State& state) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < kBatchSize; ++i) {
      double read = value();
      benchmark::DoNotOptimize(read);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(kBatchSize));
}

// "plain_expression" and "numeric_limits" are the baselines of the ratios that
// bench/ratio_table.py prints.
BENCHMARK(count_agreeing<ZvMfDouble::dev_le_tol>)->Name("tolerance/dev_le_tol/zvmf");
BENCHMARK(count_agreeing<plain_dev_le_tol>)->Name("tolerance/dev_le_tol/plain_expression");
BENCHMARK(count_agreeing<ZvMfDouble::err_le_tol>)->Name("tolerance/err_le_tol/zvmf");
BENCHMARK(count_agreeing<plain_err_le_tol>)->Name("tolerance/err_le_tol/plain_expression");
BENCHMARK(read_special_value<ZvMfDouble::inf_pos>)->Name("special_value/inf_pos/zvmf");
BENCHMARK(read_special_value<std::numeric_limits<double>::infinity>)
    ->Name("special_value/inf_pos/numeric_limits");
BENCHMARK(read_special_value<ZvMfDouble::nan>)->Name("special_value/nan/zvmf");
BENCHMARK(read_special_value<std::numeric_limits<double>::quiet_NaN>)
    ->Name("special_value/nan/numeric_limits");

}  // namespace
}  // namespace zvmf_bench

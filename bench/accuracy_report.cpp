// The accuracy of four double-precision quadratic solvers, measured against the quad reference on
// the reference test's seeded equation categories: ZvMfQuadraticEquation::solve, the benchmarks'
// textbook formula, GSL's gsl_poly_solve_quadratic and Boost.Math's quadratic_roots.
//   zvmf_accuracy_report OUTPUT_DIRECTORY ENVIRONMENT [EQUATIONS_PER_CATEGORY]
// writes OUTPUT_DIRECTORY/accuracy.md, the report, which names ENVIRONMENT as the machine it ran
// on, and the data of its two plots, accuracy_gap.dat and accuracy_magnitude.dat, which
// scripts/accuracy_plots.gp renders. scripts/accuracy_report.sh does all of it.
#include <gsl/gsl_version.h>
#include <quadmath.h>

#include <algorithm>
#include <array>
#include <boost/version.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peer_quadratic.h"
#include "reference/quad_reference.h"
#include "reference/quadratic_categories.h"
#include "support/solver_contract.h"
#include "textbook_quadratic.h"
#include "zvmf_quadratic_equation.h"

namespace {

using zvmf_test::Category;
using zvmf_test::Coefficients;
using zvmf_test::kCategories;
using zvmf_test::Quad;
using zvmf_test::QuadraticReference;

constexpr int kDefaultEquationsPerCategory = 100000;
// A bin of the plots needs this many equations for its 99th percentile to mean something.
constexpr long kMinEquationsPerBin = 200;
// Binary exponents per bin of the coefficient-magnitude plot.
constexpr int kMagnitudeBinWidth = 32;
// The plots draw errors from here up, infinite ones included, at this height.
constexpr double kPlotCeilingUlp = 1e20;
constexpr double kPercentile = 0.99;
// Contract violations of the library printed before the report gives up.
constexpr std::size_t kMaxPrintedViolations = 10;

// A solver's answer, the same for all four: count 0 (no real root) or 2 with the roots x1 <= x2
// (equal for a double root).
struct Answer {
  int count;
  double x1;
  double x2;
};

constexpr zvmf_bench::SolveFunction kZvmfSolve = &ZvMfQuadraticEquation::solve;

template <zvmf_bench::SolveFunction solve>
Answer SolveAs(const Coefficients& c) {
  int n = 0;
  double x1 = std::numeric_limits<double>::quiet_NaN();
  double x2 = x1;
  solve(c.c0, c.c1, c.c2, n, x1, x2);
  if (n == 1) return {2, x1, x1};
  return {n, x1, x2};
}

struct Solver {
  const char* name;
  Answer (*solve)(const Coefficients&);
};

constexpr Solver kSolvers[] = {
    {"ZORVzvmf", SolveAs<kZvmfSolve>},
    {"textbook", SolveAs<zvmf_bench::textbook_quadratic_solve>},
    {"GSL", SolveAs<zvmf_bench::gsl_quadratic_solve>},
    {"Boost.Math", SolveAs<zvmf_bench::boost_quadratic_solve>},
};
constexpr std::size_t kSolverCount = std::size(kSolvers);

// One solver on one equation: whether its count is the exact equation's and, for a right count of
// two, the larger of its roots' ulp errors.
struct Outcome {
  bool count_right;
  std::optional<double> ulp_error;
};

Outcome Compare(const Answer& answer, const QuadraticReference& reference) {
  if (answer.count != reference.count) return {false, std::nullopt};
  if (reference.count != 2) return {true, std::nullopt};
  return {true, std::max(zvmf_test::UlpError(answer.x1, reference.x1),
                         zvmf_test::UlpError(answer.x2, reference.x2))};
}

// The ulp errors are NaN when no equation had real roots and a right count.
struct Summary {
  long wrong_counts;
  double worst_ulp;
  double percentile_ulp;  // kPercentile, nearest rank
};

// The outcomes of one solver on a set of equations.
class ErrorTally {
 public:
  void Add(const Outcome& outcome) {
    ++equations_;
    if (!outcome.count_right) ++wrong_counts_;
    if (outcome.ulp_error) errors_.push_back(*outcome.ulp_error);
  }
  long equations() const { return equations_; }

  Summary Summarize() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Summary summary{wrong_counts_, nan, nan};
    if (errors_.empty()) return summary;
    std::sort(errors_.begin(), errors_.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(kPercentile * static_cast<double>(errors_.size())));
    summary.worst_ulp = errors_.back();
    summary.percentile_ulp = errors_[std::max<std::size_t>(rank, 1) - 1];
    return summary;
  }

 private:
  long equations_ = 0;
  long wrong_counts_ = 0;
  std::vector<double> errors_;
};

using SolverTallies = std::array<ErrorTally, kSolverCount>;
using SolverSummaries = std::array<Summary, kSolverCount>;

SolverSummaries Summarize(SolverTallies& tallies) {
  SolverSummaries summaries{};
  for (std::size_t s = 0; s < kSolverCount; ++s) summaries[s] = tallies[s].Summarize();
  return summaries;
}

struct Results {
  std::vector<SolverSummaries> by_category;  // in the order of kCategories
  std::vector<long> with_roots_by_category;
  // Equations with two distinct roots from the categories whose coefficients stay within 2^-250 to
  // 2^250, by the binade of the relative gap of their exact roots.
  std::map<int, SolverTallies> by_gap_binade;
  long double_roots_left_out_of_gaps = 0;
  // All equations, by the bin of the largest binary exponent of their coefficients.
  std::map<int, SolverTallies> by_magnitude_bin;
  // Where the library broke its contract (support/solver_contract.h) with the reference test's
  // bound of the category: the equation and what went wrong.
  std::vector<std::string> contract_violations;
};

// Holds the library to its contract on c, as the reference test does.
void CheckContract(const Category& category, const Coefficients& c,
                   std::vector<std::string>& violations) {
  const zvmf_test::QuadraticVerdict verdict = zvmf_test::CheckQuadraticContract(
      c.c0, c.c1, c.c2, zvmf_test::SolveQuadraticCounted(c.c0, c.c1, c.c2), category.ulp_bound);
  for (const std::string& violation : verdict.violations) {
    char equation[160];
    std::snprintf(equation, sizeof equation, "%s: c0 = %a, c1 = %a, c2 = %a: ", category.name, c.c0,
                  c.c1, c.c2);
    violations.push_back(equation + violation);
  }
}

// floor(log2 |x2 - x1| / max(|x1|, |x2|)) of the exact roots.
int RelativeGapBinade(const QuadraticReference& reference) {
  const Quad gap = fabsq(reference.x2.value - reference.x1.value);
  return ilogbq(gap / std::max(fabsq(reference.x1.value), fabsq(reference.x2.value)));
}

// floor(log2 max |ci|) over the nonzero coefficients, divided by kMagnitudeBinWidth, rounded down.
int MagnitudeBin(const Coefficients& c) {
  int largest_exponent = std::numeric_limits<int>::min();
  for (const double v : {c.c0, c.c1, c.c2}) {
    if (v != 0.0) largest_exponent = std::max(largest_exponent, std::ilogb(v));
  }
  const int quotient = largest_exponent / kMagnitudeBinWidth;
  return largest_exponent % kMagnitudeBinWidth < 0 ? quotient - 1 : quotient;
}

Results Measure(int equations_per_category) {
  Results results;
  for (const Category& category : kCategories) {
    zvmf_test::Random random(category.seed);
    SolverTallies tallies;
    long with_roots = 0;
    for (int i = 0; i < equations_per_category; ++i) {
      const Coefficients c = category.generate(random);
      const QuadraticReference reference = zvmf_test::SolveQuadraticReference(c.c0, c.c1, c.c2);
      if (reference.count == 2) ++with_roots;
      SolverTallies* gap_bin = nullptr;
      if (category.tame && reference.distinct) {
        gap_bin = &results.by_gap_binade[RelativeGapBinade(reference)];
      } else if (category.tame && reference.count == 2) {
        ++results.double_roots_left_out_of_gaps;
      }
      CheckContract(category, c, results.contract_violations);
      SolverTallies& magnitude_bin = results.by_magnitude_bin[MagnitudeBin(c)];
      for (std::size_t s = 0; s < kSolverCount; ++s) {
        const Outcome outcome = Compare(kSolvers[s].solve(c), reference);
        tallies[s].Add(outcome);
        magnitude_bin[s].Add(outcome);
        if (gap_bin != nullptr) (*gap_bin)[s].Add(outcome);
      }
    }
    results.by_category.push_back(Summarize(tallies));
    results.with_roots_by_category.push_back(with_roots);
  }
  return results;
}

std::string FormatUlp(double ulp) {
  if (std::isnan(ulp)) return "–";
  if (std::isinf(ulp)) return "∞";
  char text[32];
  std::snprintf(text, sizeof text, ulp < 1000 ? "%.2f" : "%.2g", ulp);
  return text;
}

// Exits with a message when the file cannot be opened.
std::FILE* OpenForWriting(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return file;
}

// For the plots: NaN (nothing measured) stays, which gnuplot leaves out; errors from
// kPlotCeilingUlp up, infinite ones included, become kPlotCeilingUlp.
double ForPlot(double ulp) { return std::isnan(ulp) ? ulp : std::min(ulp, kPlotCeilingUlp); }

// One row per bin with at least kMinEquationsPerBin equations: the bin's low edge and its middle,
// on the axis `axis` (given in powers of two when log2_axis), the equations in it, then per solver
// the worst and the percentile ulp error and the wrong counts. A blank line stands where bins are
// left out, so that the plot does not join the bins on either side.
void WriteBins(const std::string& path, const char* axis, std::map<int, SolverTallies>& bins,
               double bin_width, bool log2_axis) {
  std::FILE* file = OpenForWriting(path);
  std::fprintf(file, "# %s_low %s_middle equations", axis, axis);
  for (const Solver& solver : kSolvers) {
    std::fprintf(file, " %s_worst %s_p99 %s_wrong_counts", solver.name, solver.name, solver.name);
  }
  std::fprintf(file, "\n# ulp errors from %g up, infinite ones included, are written as %g\n",
               kPlotCeilingUlp, kPlotCeilingUlp);
  std::optional<int> previous_bin;
  for (auto& [bin, tallies] : bins) {
    if (tallies[0].equations() < kMinEquationsPerBin) continue;
    if (previous_bin && bin != *previous_bin + 1) std::fprintf(file, "\n");  // breaks the line
    previous_bin = bin;
    const double low = bin * bin_width;
    const double middle = low + bin_width / 2;
    std::fprintf(file, "%.9g %.9g %ld", log2_axis ? std::exp2(low) : low,
                 log2_axis ? std::exp2(middle) : middle, tallies[0].equations());
    for (const Summary& summary : Summarize(tallies)) {
      std::fprintf(file, " %.6g %.6g %ld", ForPlot(summary.worst_ulp),
                   ForPlot(summary.percentile_ulp), summary.wrong_counts);
    }
    std::fprintf(file, "\n");
  }
  std::fclose(file);
}

// The categories whose coefficients stay within 2^-250 to 2^250, as "A, B and C".
std::string TameCategoryNames() {
  std::vector<std::string> names;
  for (const Category& category : kCategories) {
    if (category.tame) names.push_back(category.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

const char* CompilerName() {
#ifdef __clang__
  return __VERSION__;
#else
  return "GCC " __VERSION__;
#endif
}

void WriteReport(const std::string& path, const Results& results, int equations_per_category,
                 const std::string& environment) {
  std::FILE* md = OpenForWriting(path);
  const std::string command =
      equations_per_category == kDefaultEquationsPerCategory
          ? "scripts/accuracy_report.sh"
          : "scripts/accuracy_report.sh " + std::to_string(equations_per_category);
  std::fprintf(md,
               "# Accuracy of the quadratic solver\n\n"
               "<!-- Generated by %s (bench/accuracy_report.cpp, "
               "scripts/accuracy_plots.gp); edit those, not this file. -->\n\n",
               command.c_str());
  std::fprintf(
      md,
      "`ZvMfQuadraticEquation::solve` against three other ways of solving c0 + c1·x + c2·x² = 0 "
      "in double precision: the textbook formula (`bench/textbook_quadratic.cpp`, the "
      "benchmarks' baseline), GSL's `gsl_poly_solve_quadratic` and Boost.Math's "
      "`boost::math::tools::quadratic_roots`. The equations are those of the reference test "
      "(`tests/test_quadratic_reference.cpp`), drawn from the same seeds by "
      "`tests/reference/quadratic_categories.h`, only more of them; every answer is measured "
      "against the exact roots of the quad-precision reference "
      "(`tests/reference/quad_reference.h`).\n\n"
      "Regenerate this page and its plots with `%s`.\n\n"
      "- Equations: %d per category, %zu categories (seeds in the tables below)\n"
      "- Machine and build: %s\n"
      "- Compiler: %s; the library, the textbook formula and Boost.Math's header compiled with "
      "`-ffp-contract=off`, so that nothing is fused into a multiply-add that the source does "
      "not write as `std::fma` (Boost.Math's discriminant does)\n"
      "- GSL %s (the distribution's shared library), Boost %d.%d.%d\n\n",
      command.c_str(), equations_per_category, std::size(kCategories), environment.c_str(),
      CompilerName(), GSL_VERSION, BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000,
      BOOST_VERSION % 100);

  std::fprintf(md,
               "## Summary\n\n"
               "The worst ulp error over the equations whose root count the solver got right, "
               "and in parentheses the number of equations, of %d per category, with a wrong "
               "root count. ∞ marks a root returned as ±∞ or NaN where the exact root is "
               "finite, or as an infinity of the wrong sign.\n\n"
               "| category |",
               equations_per_category);
  for (const Solver& solver : kSolvers) std::fprintf(md, " %s |", solver.name);
  std::fprintf(md, "\n|---|");
  for (std::size_t s = 0; s < kSolverCount; ++s) std::fprintf(md, "---:|");
  std::fprintf(md, "\n");
  for (std::size_t k = 0; k < std::size(kCategories); ++k) {
    std::fprintf(md, "| %s |", kCategories[k].name);
    for (const Summary& summary : results.by_category[k]) {
      std::fprintf(md, " %s (%ld) |", FormatUlp(summary.worst_ulp).c_str(), summary.wrong_counts);
    }
    std::fprintf(md, "\n");
  }

  std::fprintf(
      md,
      "\n## How the answers are compared\n\n"
      "- **Answers.** Each solver's answer is read as a count, 0 or 2, and for 2 the roots "
      "x1 ≤ x2 (equal for a double root). `ZvMfQuadraticEquation::solve(c0, c1, c2, n, x1, x2)` "
      "and the textbook formula give them in that form. `gsl_poly_solve_quadratic(a, b, c, &x0, "
      "&x1)` solves a·x² + b·x + c = 0 and is called with (c2, c1, c0); it returns the number of "
      "real roots, ascending, a double root as two equal ones. `quadratic_roots(a, b, c)` is "
      "called the same way and returns the two roots ascending, or two NaNs when it finds no "
      "real root: from a negative discriminant, and also when the products of its discriminant "
      "overflow to ∞ − ∞; two NaNs count as 0, anything else as 2. A count of 1 for an equation "
      "with c2 ≠ 0 would be read as a double root, two equal roots; c2 is never zero here.\n"
      "- **Wrong root count.** The reference's count is the exact equation's, for the given "
      "double coefficients: 2 when the discriminant (c1/2)² − c0·c2, which quad precision gives "
      "with its exact sign, is ≥ 0 (a double root, discriminant 0, counts as 2, as the library "
      "reports it), and 0 when it is negative. A solver's count is wrong when it differs: roots "
      "missed, or roots reported for an equation that has none.\n"
      "- **Ulp error.** For an equation with real roots whose count the solver got right: the "
      "larger of its two roots' errors, each against the corresponding exact root, by the "
      "reference's `UlpError`: |computed − exact| in units in the last place of doubles at the "
      "exact root (2^-1074 for subnormal roots), so that a correctly rounded root scores at most "
      "0.5. An infinite root scores 0 when the exact root rounds to the same infinity, and ∞ "
      "otherwise; a NaN root scores ∞. The sign of a zero root is not measured.\n"
      "- **Worst and 99th percentile** are taken over those equations (the percentile by nearest "
      "rank). Equations with a wrong count are left out of both and counted on their own, so a "
      "solver is not scored on the roots it missed.\n\n");

  std::fprintf(
      md,
      "## Root error against the closeness of the roots\n\n"
      "![Worst and 99th-percentile ulp error against the relative gap of the roots, four "
      "solvers](accuracy_gap.png)\n\n"
      "The equations with two distinct real roots from the categories whose coefficients stay "
      "within 2^-250 to 2^250 (%s), so that no solver overflows or underflows and only the "
      "closeness of the roots matters, binned by the "
      "binade of the relative gap |x2 − x1| / max(|x1|, |x2|) of their exact roots. Left, the "
      "worst ulp error per bin; right, the 99th percentile. Bins with fewer than %ld equations "
      "are left out; exact double roots, of gap 0, have no bin (there are %ld). Errors of %g ulp "
      "or more, ∞ included, are drawn at %g; a solver whose count is wrong for every equation of "
      "a bin has no point there. Where two solvers score alike their curves coincide, the thin "
      "dashed ones (GSL, Boost.Math) over the thick ones (ZORVzvmf, textbook).\n\n",
      TameCategoryNames().c_str(), kMinEquationsPerBin, results.double_roots_left_out_of_gaps,
      kPlotCeilingUlp, kPlotCeilingUlp);
  std::fprintf(md,
               "## Root error against coefficient magnitude\n\n"
               "![Worst and 99th-percentile ulp error against the largest coefficient's binary "
               "exponent, four solvers](accuracy_magnitude.png)\n\n"
               "The equations of all %zu categories, binned by the binary exponent of their "
               "largest coefficient, floor(log2 max |ci|), %d exponents per bin; the errors are "
               "those of the equations with real roots. Left, the worst ulp error per bin; "
               "right, the 99th percentile; bins, ceiling and missing points as above.\n\n",
               std::size(kCategories), kMagnitudeBinWidth);

  std::fprintf(md, "## By category\n");
  for (std::size_t k = 0; k < std::size(kCategories); ++k) {
    const Category& category = kCategories[k];
    std::fprintf(md,
                 "\n### %s\n\n"
                 "%s. Seed 0x%llX; %d equations, %ld of them with real roots. The reference test "
                 "holds ZORVzvmf to %.2f ulp here.\n\n"
                 "| solver | worst ulp | 99th percentile ulp | wrong root counts (of %d) |\n"
                 "|---|---:|---:|---:|\n",
                 category.name, category.summary, static_cast<unsigned long long>(category.seed),
                 equations_per_category, results.with_roots_by_category[k], category.ulp_bound,
                 equations_per_category);
    for (std::size_t s = 0; s < kSolverCount; ++s) {
      const Summary& summary = results.by_category[k][s];
      std::fprintf(md, "| %s | %s | %s | %ld |\n", kSolvers[s].name,
                   FormatUlp(summary.worst_ulp).c_str(), FormatUlp(summary.percentile_ulp).c_str(),
                   summary.wrong_counts);
    }
  }
  std::fclose(md);
}

}  // namespace

int main(int argc, char** argv) {
  int equations_per_category = kDefaultEquationsPerCategory;
  if (argc == 4) equations_per_category = std::atoi(argv[3]);
  if (argc < 3 || argc > 4 || equations_per_category <= 0) {
    std::fprintf(stderr,
                 "usage: %s OUTPUT_DIRECTORY ENVIRONMENT [EQUATIONS_PER_CATEGORY (default %d)]\n",
                 argv[0], kDefaultEquationsPerCategory);
    return 2;
  }
  const std::string directory = argv[1];
  Results results = Measure(equations_per_category);
  // Figures of a library that breaks its contract would describe a fault, not the solver.
  if (!results.contract_violations.empty()) {
    std::fprintf(stderr, "%zu violations of the solver's contract; no report written. The first:\n",
                 results.contract_violations.size());
    const std::size_t shown = std::min(kMaxPrintedViolations, results.contract_violations.size());
    for (std::size_t i = 0; i < shown; ++i) {
      std::fprintf(stderr, "  %s\n", results.contract_violations[i].c_str());
    }
    return 1;
  }
  WriteReport(directory + "/accuracy.md", results, equations_per_category, argv[2]);
  WriteBins(directory + "/accuracy_gap.dat", "relative_gap", results.by_gap_binade, 1.0, true);
  WriteBins(directory + "/accuracy_magnitude.dat", "largest_exponent", results.by_magnitude_bin,
            kMagnitudeBinWidth, false);
  return 0;
}

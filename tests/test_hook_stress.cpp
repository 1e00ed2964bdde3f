// The assertion convention, at every check of the library: which checks fail for which arguments
// and in what order, the file and line each reports, results that a failed check leaves as they
// are without a hook, a hook that throws, hooks that replace or remove themselves in the middle of
// an operation (the hook is read afresh at every check); and many threads running failing checks
// against one counting hook.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ctb_assertion.h"
#include "support/double_bits.h"
#include "support/exported_symbols.h"
#include "support/hooks.h"
#include "support/sentinels.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

namespace {

// What an operation wrote: the out-parameters of a solver and the answer of a tolerance test, each
// holding a sentinel until it is written.
struct Outputs {
  int n = kUntouchedCount;
  double x1 = from_bits(kUntouchedBits);
  double x2 = from_bits(kUntouchedBits);
  int answer = kUntouchedCount;

  std::vector<std::uint64_t> Bits() const {
    return {static_cast<std::uint64_t>(n), bits(x1), bits(x2), static_cast<std::uint64_t>(answer)};
  }
  bool Untouched() const { return Bits() == Outputs().Bits(); }
};

using Operation = void (*)(Outputs&);

// What `operation` writes when no hook is installed.
Outputs UncheckedOutputs(Operation operation) {
  const ScopedHook no_hook(nullptr);
  Outputs outputs;
  operation(outputs);
  return outputs;
}

// The exception the throwing hook raises.
struct FailedCheck {
  HookCall site;
};

int hook_calls = 0;
int throw_on_call = 0;
void ThrowOnChosenCall(const char* file, int line) {
  if (++hook_calls == throw_on_call) throw FailedCheck{{file, line}};
}

// The library itself, for its exported data and its emitted copies of the inline tolerance tests.
void* Library() {
  static void* const library = dlopen("libZORVzvmf.so.1", RTLD_LAZY | RTLD_NOLOAD);
  return library;
}

template <typename Pointer>
Pointer LibrarySymbol(const char* name) {
  return reinterpret_cast<Pointer>(dlsym(Library(), name));
}

using ToleranceTest = bool (*)(double, double, double, double);

// Every module-level value the library shows: the results of the accessors, bit for bit, the
// package identity, and the bytes of the exported members.
std::vector<std::uint64_t> ModuleState() {
  const ZvString* identity = ZvMf::package_id();
  std::vector<std::uint64_t> state = {
      static_cast<std::uint64_t>(ZvMfDouble::radix()),
      static_cast<std::uint64_t>(ZvMfDouble::dig()),
      static_cast<std::uint64_t>(ZvMfDouble::dig10_in_out()),
      static_cast<std::uint64_t>(ZvMfDouble::dig10_out_in()),
      static_cast<std::uint64_t>(ZvMfDouble::exp_min()),
      static_cast<std::uint64_t>(ZvMfDouble::exp_max()),
      bits(ZvMfDouble::eps()),
      bits(ZvMfDouble::val_max()),
      bits(ZvMfDouble::val_min_pos_normal()),
      bits(ZvMfDouble::val_min_pos()),
      ZvMfDouble::has_inf(),
      ZvMfDouble::has_nan(),
      ZvMfDouble::has_denormal(),
      bits(ZvMfDouble::inf_pos()),
      bits(ZvMfDouble::inf_neg()),
      bits(ZvMfDouble::nan()),
      reinterpret_cast<std::uintptr_t>(identity),
  };
  for (const char* c = identity->c_str(); *c != '\0'; ++c) {
    state.push_back(static_cast<unsigned char>(*c));
  }
  for (const auto& member : zvmf_test::kZvMfDoubleDataMembers) {
    const auto* data =
        LibrarySymbol<const unsigned char*>(zvmf_test::MangledDataMemberName(member.name).c_str());
    EXPECT_NE(data, nullptr) << member.name;
    if (data == nullptr) continue;
    for (std::size_t i = 0; i < member.size; ++i) state.push_back(data[i]);
  }
  return state;
}

constexpr const char* kToleranceSource = "interfaces/zvmf_double_i.h";
constexpr const char* kLinearSource = "src/zvmf_linear_equation.cpp";
constexpr const char* kQuadraticSource = "src/zvmf_quadratic_equation.cpp";

// A check of the library: what it tests, the file it reports (relative to the source root), and
// whether its operation has written results before it runs.
struct Check {
  const char* name;
  const char* source;
  bool after_stores;
};

constexpr Check kDevLeTolTa{"dev_le_tol: ta > 0", kToleranceSource, false};
constexpr Check kDevLeTolTr{"dev_le_tol: tr > 0", kToleranceSource, false};
constexpr Check kErrLeTolTa{"err_le_tol: ta > 0", kToleranceSource, false};
constexpr Check kErrLeTolTr{"err_le_tol: tr > 0", kToleranceSource, false};
constexpr Check kLinearC0{"linear: c0 finite", kLinearSource, false};
constexpr Check kLinearC1{"linear: c1 finite", kLinearSource, false};
constexpr Check kLinearRoot{"linear: root finite", kLinearSource, true};
constexpr Check kQuadraticC0{"quadratic: c0 finite", kQuadraticSource, false};
constexpr Check kQuadraticC1{"quadratic: c1 finite", kQuadraticSource, false};
constexpr Check kQuadraticC2{"quadratic: c2 finite", kQuadraticSource, false};
constexpr Check kDiscriminantA{"discriminant: a finite", kQuadraticSource, false};
constexpr Check kDiscriminantB{"discriminant: b finite", kQuadraticSource, false};
constexpr Check kDiscriminantC{"discriminant: c finite", kQuadraticSource, false};
// Every path of the quadratic solver stores its roots through this one order check.
constexpr Check kQuadraticOrder{"quadratic: x2 > x1", kQuadraticSource, true};

// Every check of the library, once.
constexpr const Check* kAllChecks[] = {
    &kDevLeTolTa,    &kDevLeTolTr,    &kErrLeTolTa,    &kErrLeTolTr,    &kLinearC0,
    &kLinearC1,      &kLinearRoot,    &kQuadraticC0,   &kQuadraticC1,   &kQuadraticC2,
    &kDiscriminantA, &kDiscriminantB, &kDiscriminantC, &kQuadraticOrder};

// An operation whose checks fail, and the checks that fail in it, in the order they run. A check
// must report the same site in every row, so a check that fails alone in one row fixes its site
// for the rows where it fails among others: the linear rows show the order of the linear checks
// without trusting the order of their lines (test_tolerance.cpp and test_quadratic_equation.cpp
// show the order of theirs so). The library's emitted copies of the inline tolerance tests and the
// array overloads share the checks of the plain calls.
struct OperationRow {
  const char* name;
  Operation operation;
  std::vector<const Check*> failing;
};

const OperationRow kOperationRows[] = {
    {"dev_le_tol, zero tolerances",
     [](Outputs& out) { out.answer = ZvMfDouble::dev_le_tol(1.0, 2.0, 0.0, 0.0); },
     {&kDevLeTolTa, &kDevLeTolTr}},
    {"exported dev_le_tol, zero tolerances",
     [](Outputs& out) {
       out.answer =
           LibrarySymbol<ToleranceTest>(zvmf_test::kDevLeTolSymbol.mangled)(1.0, 2.0, 0.0, 0.0);
     },
     {&kDevLeTolTa, &kDevLeTolTr}},
    {"err_le_tol, negative ta, tr -0",
     [](Outputs& out) { out.answer = ZvMfDouble::err_le_tol(1.0, 2.0, -1.0, -0.0); },
     {&kErrLeTolTa, &kErrLeTolTr}},
    {"exported err_le_tol, negative ta, tr -0",
     [](Outputs& out) {
       out.answer =
           LibrarySymbol<ToleranceTest>(zvmf_test::kErrLeTolSymbol.mangled)(1.0, 2.0, -1.0, -0.0);
     },
     {&kErrLeTolTa, &kErrLeTolTr}},
    // The root check runs only once a single root has been stored, and fails for an infinite or a
    // NaN root.
    {"linear, root overflows",
     [](Outputs& out) { ZvMfLinearEquation::solve(1e300, 1e-300, out.n, out.x1); },
     {&kLinearRoot}},
    {"linear, infinite c0",
     [](Outputs& out) { ZvMfLinearEquation::solve(kInf, 2.0, out.n, out.x1); },
     {&kLinearC0, &kLinearRoot}},
    {"linear, infinite c1, root +0",
     [](Outputs& out) { ZvMfLinearEquation::solve(1.0, -kInf, out.n, out.x1); },
     {&kLinearC1}},
    {"linear, NaN c0, zero c1, no root",
     [](Outputs& out) { ZvMfLinearEquation::solve(kNaN, 0.0, out.n, out.x1); },
     {&kLinearC0}},
    {"linear, zero c0, NaN c1, NaN root",
     [](Outputs& out) { ZvMfLinearEquation::solve(0.0, kNaN, out.n, out.x1); },
     {&kLinearC1, &kLinearRoot}},
    {"linear, -inf c0, zero c1, no root",
     [](Outputs& out) { ZvMfLinearEquation::solve(-kInf, 0.0, out.n, out.x1); },
     {&kLinearC0}},
    // Both coefficients fail, and so does the NaN root -(inf / -inf).
    {"linear, infinite coefficients",
     [](Outputs& out) { ZvMfLinearEquation::solve(kInf, -kInf, out.n, out.x1); },
     {&kLinearC0, &kLinearC1, &kLinearRoot}},
    {"linear array, infinite coefficients",
     [](Outputs& out) {
       const double c[] = {kInf, -kInf};
       ZvMfLinearEquation::solve(c, out.n, out.x1);
     },
     {&kLinearC0, &kLinearC1, &kLinearRoot}},
    // The solver's three checks fail, then the discriminant's three.
    {"quadratic, infinite coefficients",
     [](Outputs& out) { ZvMfQuadraticEquation::solve(kInf, -kInf, kInf, out.n, out.x1, out.x2); },
     {&kQuadraticC0, &kQuadraticC1, &kQuadraticC2, &kDiscriminantA, &kDiscriminantB,
      &kDiscriminantC}},
    {"quadratic array, infinite coefficients",
     [](Outputs& out) {
       const double c[] = {kInf, -kInf, kInf};
       ZvMfQuadraticEquation::solve(c, out.n, out.x1, out.x2);
     },
     {&kQuadraticC0, &kQuadraticC1, &kQuadraticC2, &kDiscriminantA, &kDiscriminantB,
      &kDiscriminantC}},
    // Both roots into one variable: x2 > x1 compares the variable with itself. The first equation
    // is solved unscaled, the second takes the path where the linear term dominates, whose roots
    // go through the same order check.
    {"quadratic, both roots into one variable",
     [](Outputs& out) { ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, out.n, out.x1, out.x1); },
     {&kQuadraticOrder}},
    {"quadratic, dominant linear term, both roots into one variable",
     [](Outputs& out) { ZvMfQuadraticEquation::solve(1.0, 1e300, 1.0, out.n, out.x1, out.x1); },
     {&kQuadraticOrder}},
};

// Each check passes the hook its own file, named relative to the source root, and its own line,
// the same in every operation; each operation calls the hook once for each failed check, in check
// order; the rows take in every check of the library.
TEST(HookSites, FailedChecksReportTheirSourceAndLineInCheckOrder) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  std::map<const Check*, HookCall> site_of;
  for (const OperationRow& row : kOperationRows) {
    SCOPED_TRACE(row.name);
    Outputs outputs;
    const std::vector<HookCall> sites = FailedCheckSites([&] { row.operation(outputs); });
    ASSERT_EQ(sites.size(), row.failing.size());
    for (std::size_t k = 0; k < sites.size(); ++k) {
      const Check& check = *row.failing[k];
      SCOPED_TRACE(check.name);
      EXPECT_EQ(sites[k].file, check.source);
      EXPECT_GT(sites[k].line, 0);
      const HookCall& first_found = site_of.emplace(&check, sites[k]).first->second;
      EXPECT_EQ(sites[k], first_found) << "the check reports another site in an earlier row";
    }
  }
  EXPECT_EQ(site_of.size(), std::size(kAllChecks));
  std::set<std::pair<std::string, int>> distinct_sites;
  for (const auto& [check, site] : site_of) distinct_sites.insert({site.file, site.line});
  EXPECT_EQ(distinct_sites.size(), site_of.size());
}

// With a hook that records and returns, every operation gives what it gives without a hook, bit
// for bit.
TEST(RecordingHook, FailedChecksLeaveEveryResultAsWithoutHook) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  for (const OperationRow& row : kOperationRows) {
    SCOPED_TRACE(row.name);
    Outputs outputs;
    const std::vector<HookCall> sites = FailedCheckSites([&] { row.operation(outputs); });
    EXPECT_EQ(sites.size(), row.failing.size());
    EXPECT_EQ(outputs.Bits(), UncheckedOutputs(row.operation).Bits());
  }
}

// A hook that throws from any check of any operation: the exception reaches the caller, no later
// check of the operation runs, results stored before the check keep their values and none is
// stored after it, and no module-level value changes.
TEST(ThrowingHook, ExceptionFromEveryCheckReachesTheCallerAndChangesNoModuleValue) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  for (const OperationRow& row : kOperationRows) {
    Outputs recorded;
    const std::vector<HookCall> sites = FailedCheckSites([&] { row.operation(recorded); });
    ASSERT_EQ(sites.size(), row.failing.size()) << row.name;
    for (std::size_t k = 0; k < sites.size(); ++k) {
      const Check& check = *row.failing[k];
      SCOPED_TRACE(std::string(row.name) + ": " + check.name);
      const std::vector<std::uint64_t> before = ModuleState();
      hook_calls = 0;
      throw_on_call = static_cast<int>(k + 1);
      bool thrown = false;
      Outputs outputs;
      {
        const ScopedHook hook(&ThrowOnChosenCall);
        try {
          row.operation(outputs);
        } catch (const FailedCheck& failed) {
          thrown = true;
          EXPECT_EQ(failed.site, sites[k]);
        }
      }
      EXPECT_TRUE(thrown);
      EXPECT_EQ(hook_calls, throw_on_call);
      EXPECT_EQ(outputs.Untouched(), !check.after_stores);
      if (check.after_stores) {
        EXPECT_EQ(outputs.n, UncheckedOutputs(row.operation).n);
      }
      EXPECT_EQ(ModuleState(), before);
    }
  }
}

std::vector<HookCall> first_hook_sites;
std::vector<HookCall> second_hook_sites;
ctb_assertion_handler_type replacement_hook = nullptr;

void SecondHook(const char* file, int line) { second_hook_sites.push_back({file, line}); }
void FirstHookThenReplace(const char* file, int line) {
  first_hook_sites.push_back({file, line});
  ctb_assertion_handler = replacement_hook;
}

// A hook that installs another hook, or removes itself, at its first call: the next check of the
// same operation already goes to the replacement, or to no hook, and the results are those of a
// run without a hook. Every operation with more than one failing check.
TEST(ReplacingHook, NextCheckOfTheSameOperationGoesToTheReplacement) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  const ctb_assertion_handler_type replacements[] = {&SecondHook, nullptr};
  for (const OperationRow& row : kOperationRows) {
    if (row.failing.size() < 2) continue;
    Outputs recorded;
    const std::vector<HookCall> sites = FailedCheckSites([&] { row.operation(recorded); });
    ASSERT_EQ(sites.size(), row.failing.size()) << row.name;
    const Outputs unchecked = UncheckedOutputs(row.operation);
    for (const ctb_assertion_handler_type replacement : replacements) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(replacement == nullptr ? "removes itself" : "installs another hook");
      first_hook_sites.clear();
      second_hook_sites.clear();
      replacement_hook = replacement;
      const ScopedHook hook(&FirstHookThenReplace);
      Outputs outputs;
      row.operation(outputs);
      EXPECT_EQ(ctb_assertion_handler, replacement);
      ASSERT_EQ(first_hook_sites.size(), 1u);
      EXPECT_EQ(first_hook_sites[0], sites[0]);
      const std::vector<HookCall> rest(sites.begin() + 1, sites.end());
      EXPECT_EQ(second_hook_sites, replacement == nullptr ? std::vector<HookCall>{} : rest);
      EXPECT_EQ(outputs.Bits(), unchecked.Bits());
    }
  }
}

// Failed checks counted by the source file that reports them.
enum Source { kTolerance, kLinear, kQuadratic, kOther, kSourceCount };

Source SourceOf(const char* file) {
  if (std::strcmp(file, kToleranceSource) == 0) return kTolerance;
  if (std::strcmp(file, kLinearSource) == 0) return kLinear;
  if (std::strcmp(file, kQuadraticSource) == 0) return kQuadratic;
  return kOther;
}

std::atomic<long> failed_checks_by_source[kSourceCount];
void CountBySource(const char* file, int) {
  failed_checks_by_source[SourceOf(file)].fetch_add(1, std::memory_order_relaxed);
}

// Results of one round of checked operations, some of whose checks fail, bit for bit.
std::vector<std::uint64_t> CheckedRound() {
  std::vector<std::uint64_t> results;
  const auto record_roots = [&results](int n, double x1, double x2) {
    results.insert(results.end(), {static_cast<std::uint64_t>(n), bits(x1), bits(x2)});
  };
  results.push_back(ZvMfDouble::dev_le_tol(1.0, 1.5, 0.0, 0.5));
  results.push_back(ZvMfDouble::err_le_tol(1.0, 1.0 + 1e-12, __builtin_nan(""), -1.0));
  results.push_back(ZvMfDouble::dev_le_tol(0.0, 0.0, 1e-9, 1e-9));
  int n = 0;
  double x1 = 0.0;
  double x2 = 0.0;
  ZvMfLinearEquation::solve(1e300, 1e-300, n, x1);
  record_roots(n, x1, x2);
  ZvMfLinearEquation::solve(__builtin_nan(""), 2.0, n, x1);
  record_roots(n, x1, x2);
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x1, x2);
  record_roots(n, x1, x2);
  ZvMfQuadraticEquation::solve(1.0, kInf, 1.0, n, x1, x2);
  record_roots(n, x1, x2);
  ZvMfQuadraticEquation::solve(1e300, 1e-300, 0.0, n, x1, x2);
  record_roots(n, x1, x2);
  ZvMfQuadraticEquation::solve(6.0, 5.0, 1.0, n, x1, x1);
  record_roots(n, x1, x2);
  return results;
}

// Many threads run failing checks at once against one hook, installed before they start and
// counting with atomics: every call is counted, and every result is the one a lone thread gets.
TEST(HookUnderThreads, EveryFailedCheckIsCountedOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 4000;
  for (auto& count : failed_checks_by_source) count = 0;
  const ScopedHook hook(&CountBySource);
  const std::vector<std::uint64_t> expected_results = CheckedRound();
  long per_round[kSourceCount];
  for (int s = 0; s < kSourceCount; ++s) per_round[s] = failed_checks_by_source[s].exchange(0);
  ASSERT_GT(per_round[kTolerance], 0);
  ASSERT_GT(per_round[kLinear], 0);
  ASSERT_GT(per_round[kQuadratic], 0);
  EXPECT_EQ(per_round[kOther], 0);

  std::atomic<bool> start{false};
  std::atomic<int> differing_rounds{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!start.load()) std::this_thread::yield();
      for (int round = 0; round < kRounds; ++round) {
        if (CheckedRound() != expected_results) differing_rounds.fetch_add(1);
      }
    });
  }
  start = true;
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(differing_rounds.load(), 0);
  for (int s = 0; s < kSourceCount; ++s) {
    EXPECT_EQ(failed_checks_by_source[s].load(), per_round[s] * kThreads * kRounds) << s;
  }
}

}  // namespace

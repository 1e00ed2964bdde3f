// The assertion hook under stress: a hook that throws from each check of the library, hooks that
// replace or remove themselves in the middle of an operation, and many threads running failing
// checks against one recording hook.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ctb_assertion.h"
#include "support/double_bits.h"
#include "support/solver_checks.h"
#include "zv_string.h"
#include "zvmf.h"
#include "zvmf_double.h"
#include "zvmf_linear_equation.h"
#include "zvmf_quadratic_equation.h"

// Two failed checks are the same when they report the same file and line.
static bool operator==(const HookCall& a, const HookCall& b) {
  return a.file == b.file && a.line == b.line;
}
static std::ostream& operator<<(std::ostream& out, const HookCall& call) {
  return out << call.file << ':' << call.line;
}

namespace {

constexpr double kInf = HUGE_VAL;

// Installs a hook for the lifetime of the object and restores the previous one afterwards.
class ScopedHook {
 public:
  explicit ScopedHook(ctb_assertion_handler_type hook) : previous_(ctb_assertion_handler) {
    ctb_assertion_handler = hook;
  }
  ~ScopedHook() { ctb_assertion_handler = previous_; }

 private:
  ctb_assertion_handler_type previous_;
};

// The file and line of each check that fails in `operation`, in the order they fail.
std::vector<HookCall> FailingSites(void (*operation)()) {
  const ScopedHookRecorder recorder;
  operation();
  return recorder.calls();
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

// The private static data members of ZvMfDouble that the library exports, with their sizes.
const struct {
  const char* name;
  std::size_t size;
} kExportedMembers[] = {
    {"radix_", sizeof(int)},
    {"dig_", sizeof(int)},
    {"dig10_in_out_", sizeof(int)},
    {"dig10_out_in_", sizeof(int)},
    {"exp_min_", sizeof(int)},
    {"exp_max_", sizeof(int)},
    {"eps_", sizeof(double)},
    {"val_max_", sizeof(double)},
    {"val_min_pos_normal_", sizeof(double)},
    {"val_min_pos_aux_", sizeof(double)},
    {"val_min_pos_", sizeof(double)},
    {"inf_and_nan_are_generated_", sizeof(bool)},
    {"inf_pos_", sizeof(double)},
    {"inf_neg_", sizeof(double)},
    {"nan_", sizeof(double)},
    {"has_inf_", sizeof(bool)},
    {"has_nan_", sizeof(bool)},
    {"has_denormal_", sizeof(bool)},
};

std::string MangledMemberName(const std::string& member) {
  return "_ZN10ZvMfDouble" + std::to_string(member.size()) + member + "E";
}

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
  for (const char* c = identity->c_str(); *c != '\0'; ++c) state.push_back(*c);
  for (const auto& member : kExportedMembers) {
    const auto* data = LibrarySymbol<const unsigned char*>(MangledMemberName(member.name).c_str());
    EXPECT_NE(data, nullptr) << member.name;
    if (data == nullptr) continue;
    for (std::size_t i = 0; i < member.size; ++i) state.push_back(data[i]);
  }
  return state;
}

// Operations whose checks fail, each in a known order.
void DevLeTolWithBadTolerances() { ZvMfDouble::dev_le_tol(1.0, 2.0, 0.0, 0.0); }
void ErrLeTolWithBadTolerances() { ZvMfDouble::err_le_tol(1.0, 2.0, -1.0, -0.0); }
void ExportedDevLeTolWithBadTolerances() {
  LibrarySymbol<ToleranceTest>("_ZN10ZvMfDouble10dev_le_tolEdddd")(1.0, 2.0, 0.0, 0.0);
}
void ExportedErrLeTolWithBadTolerances() {
  LibrarySymbol<ToleranceTest>("_ZN10ZvMfDouble10err_le_tolEdddd")(1.0, 2.0, -1.0, -0.0);
}

// c0 and c1 infinite: both fail, and so does the NaN root -(inf / inf).
void LinearWithInfiniteCoefficients() {
  int n;
  double x;
  ZvMfLinearEquation::solve(kInf, -kInf, n, x);
}
void LinearArrayWithInfiniteCoefficients() {
  const double c[] = {kInf, -kInf};
  int n;
  double x;
  ZvMfLinearEquation::solve(c, n, x);
}

// Three infinite coefficients: the solver's three checks fail, then the discriminant's three.
void QuadraticWithInfiniteCoefficients() {
  int n;
  double x1;
  double x2;
  ZvMfQuadraticEquation::solve(kInf, -kInf, kInf, n, x1, x2);
}
void QuadraticArrayWithInfiniteCoefficients() {
  const double c[] = {kInf, -kInf, kInf};
  int n;
  double x1;
  double x2;
  ZvMfQuadraticEquation::solve(c, n, x1, x2);
}

// Both roots into one variable: x2 > x1 compares the variable with itself. The first equation is
// solved unscaled, the second takes the path where the linear term dominates.
void QuadraticWithSharedRoot() {
  int n;
  double x;
  ZvMfQuadraticEquation::solve(2.0, -3.0, 1.0, n, x, x);
}
void QuadraticWithDominantLinearTermAndSharedRoot() {
  int n;
  double x;
  ZvMfQuadraticEquation::solve(1.0, 1e300, 1.0, n, x, x);
}

// One row for each check of the library, and for the library's emitted copies of the inline
// tolerance tests and the array overloads, which share their sites with the rows named alike.
struct CheckRow {
  const char* check;
  void (*operation)();
  int failing_call;  // the check is the operation's failing_call-th failure
  const char* source;
};

// The files the hook receives, relative to the source root.
constexpr const char* kToleranceSource = "interfaces/zvmf_double_i.h";
constexpr const char* kLinearSource = "src/zvmf_linear_equation.cpp";
constexpr const char* kQuadraticSource = "src/zvmf_quadratic_equation.cpp";

const CheckRow kCheckRows[] = {
    {"dev_le_tol: ta > 0", &DevLeTolWithBadTolerances, 1, kToleranceSource},
    {"dev_le_tol: tr > 0", &DevLeTolWithBadTolerances, 2, kToleranceSource},
    {"dev_le_tol: ta > 0", &ExportedDevLeTolWithBadTolerances, 1, kToleranceSource},
    {"dev_le_tol: tr > 0", &ExportedDevLeTolWithBadTolerances, 2, kToleranceSource},
    {"err_le_tol: ta > 0", &ErrLeTolWithBadTolerances, 1, kToleranceSource},
    {"err_le_tol: tr > 0", &ErrLeTolWithBadTolerances, 2, kToleranceSource},
    {"err_le_tol: ta > 0", &ExportedErrLeTolWithBadTolerances, 1, kToleranceSource},
    {"err_le_tol: tr > 0", &ExportedErrLeTolWithBadTolerances, 2, kToleranceSource},
    {"linear: c0 finite", &LinearWithInfiniteCoefficients, 1, kLinearSource},
    {"linear: c1 finite", &LinearWithInfiniteCoefficients, 2, kLinearSource},
    {"linear: root finite", &LinearWithInfiniteCoefficients, 3, kLinearSource},
    {"linear: c0 finite", &LinearArrayWithInfiniteCoefficients, 1, kLinearSource},
    {"quadratic: c0 finite", &QuadraticWithInfiniteCoefficients, 1, kQuadraticSource},
    {"quadratic: c1 finite", &QuadraticWithInfiniteCoefficients, 2, kQuadraticSource},
    {"quadratic: c2 finite", &QuadraticWithInfiniteCoefficients, 3, kQuadraticSource},
    {"discriminant: a finite", &QuadraticWithInfiniteCoefficients, 4, kQuadraticSource},
    {"discriminant: b finite", &QuadraticWithInfiniteCoefficients, 5, kQuadraticSource},
    {"discriminant: c finite", &QuadraticWithInfiniteCoefficients, 6, kQuadraticSource},
    {"quadratic: c2 finite", &QuadraticArrayWithInfiniteCoefficients, 3, kQuadraticSource},
    {"quadratic: x2 > x1", &QuadraticWithSharedRoot, 1, kQuadraticSource},
    {"quadratic, dominant linear term: x2 > x1", &QuadraticWithDominantLinearTermAndSharedRoot, 1,
     kQuadraticSource},
};
constexpr std::size_t kDistinctChecks = 15;

// A hook that throws from any check: the exception reaches the caller, no later check of the
// operation runs, and no module-level value changes.
TEST(ThrowingHook, ExceptionFromEveryCheckReachesTheCallerAndChangesNoModuleValue) {
  ASSERT_NE(Library(), nullptr) << dlerror();
  for (const CheckRow& row : kCheckRows) {
    SCOPED_TRACE(row.check);
    const std::vector<HookCall> sites = FailingSites(row.operation);
    ASSERT_GE(sites.size(), static_cast<std::size_t>(row.failing_call));
    const HookCall& site = sites[row.failing_call - 1];
    EXPECT_TRUE(FromSource(site, row.source)) << site.file;

    const std::vector<std::uint64_t> before = ModuleState();
    hook_calls = 0;
    throw_on_call = row.failing_call;
    bool thrown = false;
    {
      const ScopedHook hook(&ThrowOnChosenCall);
      try {
        row.operation();
      } catch (const FailedCheck& failed) {
        thrown = true;
        EXPECT_EQ(failed.site, site);
      }
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(hook_calls, row.failing_call);
    EXPECT_EQ(ModuleState(), before);
  }
}

// The rows name each check of the library once, and every check reports a site of its own.
TEST(ThrowingHook, EveryCheckHasItsOwnSite) {
  std::set<std::string> checks;
  std::set<std::pair<std::string, int>> sites;
  for (const CheckRow& row : kCheckRows) {
    const std::vector<HookCall> failing = FailingSites(row.operation);
    ASSERT_GE(failing.size(), static_cast<std::size_t>(row.failing_call)) << row.check;
    const HookCall& site = failing[row.failing_call - 1];
    checks.insert(row.check);
    sites.insert({site.file, site.line});
  }
  EXPECT_EQ(checks.size(), kDistinctChecks);
  EXPECT_EQ(sites.size(), checks.size());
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
// same operation already goes to the replacement, or to no hook.
TEST(ReplacingHook, NextCheckOfTheSameOperationGoesToTheReplacement) {
  void (*const operations[])() = {&DevLeTolWithBadTolerances, &LinearWithInfiniteCoefficients,
                                  &QuadraticWithInfiniteCoefficients};
  const ctb_assertion_handler_type replacements[] = {&SecondHook, nullptr};
  for (void (*const operation)() : operations) {
    const std::vector<HookCall> sites = FailingSites(operation);
    ASSERT_GE(sites.size(), 2u);
    for (const ctb_assertion_handler_type replacement : replacements) {
      SCOPED_TRACE(replacement == nullptr ? "removes itself" : "installs another hook");
      first_hook_sites.clear();
      second_hook_sites.clear();
      replacement_hook = replacement;
      const ScopedHook hook(&FirstHookThenReplace);
      operation();
      EXPECT_EQ(ctb_assertion_handler, replacement);
      ASSERT_EQ(first_hook_sites.size(), 1u);
      EXPECT_EQ(first_hook_sites[0], sites[0]);
      const std::vector<HookCall> rest(sites.begin() + 1, sites.end());
      EXPECT_EQ(second_hook_sites, replacement == nullptr ? std::vector<HookCall>{} : rest);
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

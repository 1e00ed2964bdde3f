// The assertion hook in tests: a hook installed for a scope, a hook that records every failed
// check, and where the checks that fail in an operation stand. Each restores the hook that was
// installed before it.
#ifndef ZVMF_TESTS_SUPPORT_HOOKS_H
#define ZVMF_TESTS_SUPPORT_HOOKS_H

#include <ostream>
#include <string>
#include <vector>

#include "ctb_assertion.h"

// A call of the hook: where the failed check stands.
struct HookCall {
  std::string file;
  int line;
};

// Two failed checks are the same when they report the same file and line.
bool operator==(const HookCall& a, const HookCall& b);
std::ostream& operator<<(std::ostream& out, const HookCall& call);

// Installs `hook` (null for none) for the lifetime of the object.
class ScopedHook {
 public:
  explicit ScopedHook(ctb_assertion_handler_type hook);
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;
  ~ScopedHook();

 private:
  ctb_assertion_handler_type previous_;
};

// Installs a hook that records every call for the lifetime of the object, starting from an empty
// record. The hook is a plain function, so the record is shared: one recorder at a time.
class ScopedHookRecorder {
 public:
  ScopedHookRecorder();
  const std::vector<HookCall>& calls() const;

 private:
  ScopedHook hook_;
};

// Where each check that fails while `operation` runs stands, in the order they fail: the calls of a
// recording hook installed for the run.
template <typename Operation>
std::vector<HookCall> FailedCheckSites(Operation&& operation) {
  const ScopedHookRecorder recorder;
  operation();
  return recorder.calls();
}

// Whether the check that made `call` stands in `source`, named relative to the source root
// (src/zvmf_linear_equation.cpp), as the library's checks name their files.
bool FromSource(const HookCall& call, const char* source);

#endif  // ZVMF_TESTS_SUPPORT_HOOKS_H

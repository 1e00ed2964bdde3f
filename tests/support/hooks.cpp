/*
 * Swaps the global ctb_assertion_handler for a scope; recorders point it at a function that
 * appends to one static vector.
 */
#include "support/hooks.h"

namespace {

std::vector<HookCall>& Record() {
  static std::vector<HookCall> calls;
  return calls;
}

void RecordHookCall(const char* file, int line) { Record().push_back({file, line}); }

// The recording hook, its record emptied.
ctb_assertion_handler_type FreshRecordingHook() {
  Record().clear();
  return &RecordHookCall;
}

}  // namespace

bool operator==(const HookCall& a, const HookCall& b) {
  return a.file == b.file && a.line == b.line;
}

std::ostream& operator<<(std::ostream& out, const HookCall& call) {
  return out << call.file << ':' << call.line;
}

ScopedHook::ScopedHook(ctb_assertion_handler_type hook) : previous_(ctb_assertion_handler) {
  ctb_assertion_handler = hook;
}

// Nested hooks must end in reverse order, or a stale handler is put back.
ScopedHook::~ScopedHook() { ctb_assertion_handler = previous_; }

ScopedHookRecorder::ScopedHookRecorder() : hook_(FreshRecordingHook()) {}

// The next recorder empties this same vector, so copy calls to keep them.
const std::vector<HookCall>& ScopedHookRecorder::calls() const { return Record(); }

// Compares the whole path, not a suffix.
bool FromSource(const HookCall& call, const char* source) { return call.file == source; }

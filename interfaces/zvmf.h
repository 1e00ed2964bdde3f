// ZORVzvmf: double-precision numerics. This header gives the package class, the export macro and
// the assertion check through which every operation reports a broken precondition.
#ifndef ZVMF_H
#define ZVMF_H

#include "ctb_assertion.h"

class ZvString;

// ZVMF_API marks what the library exports; everything else is hidden.
#if defined(ZVMF_BUILDING_LIBRARY)
#define ZVMF_API __attribute__((visibility("default")))
#else
#define ZVMF_API
#endif

// The library's results depend on every operation being rounded on its own, as IEEE 754 defines.
#if defined(ZVMF_BUILDING_LIBRARY) && (defined(__FAST_MATH__) || __FINITE_MATH_ONLY__)
#error "ZORVzvmf must not be compiled with -ffast-math or -ffinite-math-only"
#endif

// Assertion check. While a hook is installed and `condition` does not hold, the hook receives this
// check's source file and line; when it returns, the caller carries on as if the check had passed.
// With no hook installed the condition is not evaluated. The hook is read afresh at every check, so
// a hook that removes or replaces itself takes effect at the next one. Conditions are written so
// that a NaN makes them fail.
#define ZVMF_CHECK(condition)                                            \
  do {                                                                   \
    const ctb_assertion_handler_type zvmf_hook_ = ctb_assertion_handler; \
    if (__builtin_expect(zvmf_hook_ != nullptr, 0) && !(condition)) {    \
      zvmf_hook_(__FILE__, __LINE__);                                    \
    }                                                                    \
  } while (false)

// The package: its identity towards the host application.
class ZVMF_API ZvMf {
 public:
  // The package identity, text "ZvMf". Never null: every call returns the same object, valid from
  // the end of load until unload. Runs no check.
  static const ZvString* package_id();

  ZvMf& operator=(const ZvMf&);  // no data: assigns nothing
};

// Marks the module as internal to the application. Returns 1.
extern "C" ZVMF_API int VELTRAN_QOPH_INTERNAL_ZORVzvmf();

#endif  // ZVMF_H

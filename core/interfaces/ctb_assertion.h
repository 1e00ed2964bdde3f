// The core library's assertion hook.
#ifndef CTB_ASSERTION_H
#define CTB_ASSERTION_H

#include "zv_export.h"

// A hook receives the compile-time path of the source file holding a failed check (for checks in
// inline functions, the header as the caller's compiler found it) and the check's line. It may
// record, abort or throw; when it returns, the checking code carries on. A hook that throws leaves
// the operation at that check: out-parameters stored before it keep their values, later ones are
// not written.
using ctb_assertion_handler_type = void (*)(const char* file, int line);

// The installed hook, or null when none is installed (the default). Modules only read it, without
// synchronisation, at every check; the application installs and removes hooks by assigning it
// while no other thread runs checked operations.
extern ZV_API ctb_assertion_handler_type ctb_assertion_handler;

#endif  // CTB_ASSERTION_H

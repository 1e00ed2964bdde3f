// The core library's assertion hook.
#ifndef CTB_ASSERTION_H
#define CTB_ASSERTION_H

#include "zv_export.h"

// A hook receives the path of the source file and the line of a failed check. It may record, abort
// or throw; when it returns, the checking code carries on.
using ctb_assertion_handler_type = void (*)(const char* file, int line);

// The installed hook, or null when none is installed (the default). Modules only read it; the
// application installs and removes hooks by assigning it.
extern ZV_API ctb_assertion_handler_type ctb_assertion_handler;

#endif  // CTB_ASSERTION_H

// The fault plan's side inside the file layer: each system's file functions
// ask it, before they call the system, whether a test wants this operation
// to fail. The plan itself is set through files.h.
#pragma once

#include <string>

#include "files.h"

namespace kartuvo::platform {

// The errno a rule of the plan gives this operation, or 0 to go on. A "=KILL"
// rule ends the process here through endRunAbruptly; a "=PAUSE" rule calls
// the pause action and then lets the operation go on.
int injectedFault(FileOp op, const std::string& path, Access access = Access::ReadOnly);

// Ends the process at once, as a kill would: no output is flushed and no
// file is closed in order. Each system's file layer provides it.
[[noreturn]] void endRunAbruptly();

}  // namespace kartuvo::platform

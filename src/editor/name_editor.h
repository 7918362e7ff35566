// -EDIT: finds records by a piece of their name and renames each one found.
#pragma once

#include "run_state.h"

namespace kartuvo {

// Returns how many images filed in know/ could not be renamed with their
// records (the run then exits with status 1).
unsigned runNameEditor(const RunState& run);

}  // namespace kartuvo

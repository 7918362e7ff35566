// -EDIT: finds records by a piece of their name and renames each one found.
#pragma once

#include "run_state.h"

namespace kartuvo {

void runNameEditor(const RunState& run);

}  // namespace kartuvo

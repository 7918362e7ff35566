// -SHORT: sorts the records of the database by name, through the working
// copy system/msx.da0, with a progress line for every comparison.
#pragma once

#include "run_state.h"

namespace kartuvo {

void runDatabaseSort(const RunState& run);

}  // namespace kartuvo

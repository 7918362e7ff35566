// -LIST: writes the catalogue to list.txt, one display-form name per record.
#pragma once

#include "run_state.h"

namespace kartuvo {

void runDatabaseListing(const RunState& run);

}  // namespace kartuvo

// -ADD: every image of the image list that no record is (or that only
// resembles one) is shown and asked a name; a new name becomes a record of
// the catalogue, its SHA-1 line in system/hashes.txt first.
#pragma once

#include "inbox_scan.h"
#include "run_state.h"

namespace kartuvo {

void runAddRoms(const RunState& run, const InboxScan& scan);

}  // namespace kartuvo

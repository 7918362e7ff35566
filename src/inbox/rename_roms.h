// -RENAME: every image of the image list that a record is moves into know/
// under the record's name, its line in the rename log knowroms.txt (and,
// for a record that learns its SHA-1, in system/hashes.txt) before it.
#pragma once

#include "inbox_scan.h"
#include "run_state.h"

namespace kartuvo {

// Returns how many known images could not be moved (the run then exits
// with status 1).
unsigned runRenameRoms(const RunState& run, const InboxScan& scan);

}  // namespace kartuvo

// -CHECK: every image filed in know/ read whole and compared with what
// system/hashes.txt says its record holds. It reports, one line each, an
// image whose bytes are not its record's, an image no record names, and a
// record with an SHA-1 whose image is neither in know/ (missing) nor in
// inbox/ (waiting to be moved). On the way a record without a line learns
// the SHA-1 of its filed image (one -CHECK gives an older catalogue its
// hashes), and a rename that a kill interrupted is finished. It reads
// images, writes only system/hashes.txt, and moves a file of know/ only to
// its record's target file name where none is there.
#pragma once

#include "run_state.h"

namespace kartuvo {

// Returns how many images were found changed or missing: the run then exits
// with status 1.
unsigned runCheck(const RunState& run);

}  // namespace kartuvo

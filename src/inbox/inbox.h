// The INBOX folder: the scan that lists its images, their signatures and
// lookup, -ADD that names the unknown ones and -RENAME that moves the known
// ones into know/.
#pragma once

#include <string>

#include "database/rom_database.h"
#include "shell/run_state.h"

namespace kartuvo {

// 64 bytes sampled at offsets 255, 1023, 2047 and 8191 of an image, 16 each.
using RomSignature = SignatureBytes;

// What the scan found: the image list is complete in system/roms.txt.
struct InboxScan {
  unsigned foundCount = 0;
};

// Lists inbox/*.rom, writes system/roms.txt; false (after its message) when
// there is no image.
bool scanInbox(const RunState& run, InboxScan& scan);
void runAddRoms(const RunState& run, const InboxScan& scan);
void runRenameRoms(const RunState& run, const InboxScan& scan);

}  // namespace kartuvo

// -AUTO: every image of inbox/ that the catalogue does not know (by its
// signature and SHA-1; a variant is not known) and the MSX software
// database does is added under the name its title gives, without a prompt,
// each record's line in system/hashes.txt first, as -ADD adds one. With
// --names FILE the images a line of FILE names get that name first. With
// --dry-run the run judges and prints the same, and writes nothing. No image
// is moved: -RENAME files them afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "inbox_images.h"
#include "image_messages.h"
#include "inbox_scan.h"
#include "run_state.h"

namespace kartuvo {

struct AutoOptions {
  bool dryRun = false;
  bool withNamesFile = false;
  std::string namesFile;  // the file as the command line gave it
};

struct AutoOutcome {
  unsigned refusedLines = 0;  // lines of the names file refused: the run exits with status 1
  std::uint64_t records = 0;  // the records the catalogue holds at the end, or would hold
};

// The whole command from the INBOX scan on: the names file is read before
// anything else, so a file that cannot be read stops the run before the
// scan writes its lists.
AutoOutcome runAutoRoms(const RunState& run, const AutoOptions& options, InboxScan& scan);

}  // namespace kartuvo

// The INBOX scan: inbox/*.rom listed through the command interpreter into
// system/temp.txt, the short base names picked out of the listing and
// written, one a line, to the image list system/roms.txt that -ADD and
// -RENAME then read (inbox_images.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_interpreter.h"
#include "run_state.h"

namespace kartuvo {

inline constexpr const char* kListingPath = "system/temp.txt";
inline constexpr const char* kImageListPath = "system/roms.txt";

// What the scan found: the image list is complete in system/roms.txt, and
// its short names lead to the real files through `shortNames`, which -ADD
// and -RENAME are handed.
struct InboxScan {
  unsigned foundCount = 0;
  ShortNameTable shortNames;
  // The errno of an inbox/ that is there but could not be read (an I/O
  // error, no permission): its listing shows no image, as a DOS listing
  // would, but the run must not pass for a success. 0 otherwise; a missing
  // inbox/ is only an empty one.
  int unreadableInbox = 0;
  // The records the database held at the scan.
  std::uint64_t records = 0;
  // Asked by -AUTO: the picked short base names kept here too, in the
  // image list's order.
  bool keepsBaseNames = false;
  std::vector<std::string> baseNames;
  // A dry run: the listing and the image list stay in memory, and a missing
  // database is counted as empty instead of made.
  bool writesNothing = false;
};

// Lists inbox/*.rom, writes system/roms.txt; false (after its message) when
// there is no image.
[[nodiscard]] bool scanInbox(const RunState& run, InboxScan& scan);

}  // namespace kartuvo

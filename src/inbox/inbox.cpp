#include "inbox/inbox.h"

namespace kartuvo {

bool scanInbox(const RunState&, InboxScan&) { return false; }
void runAddRoms(const RunState&, const InboxScan&) {}
void runRenameRoms(const RunState&, const InboxScan&) {}

}  // namespace kartuvo

// One run at a time on a catalogue folder. Every command that writes holds
// an exclusive lock on system/kartuvo.lck from start-up to its end, so that
// no other run can sort, add, rename or list the same catalogue meanwhile;
// a second run that finds the catalogue locked stops at once with the report
// for "Permission denied" and a line on standard error saying why.
#pragma once

#include "command_mode.h"

namespace kartuvo {

inline constexpr const char* kLockPath = "system/kartuvo.lck";

// Takes the lock for a run of `mode`. The help screen takes none: it only
// counts the records (creating an empty database when there is none, in one
// step that cannot harm another run), so it works while another run is busy.
// Where there is no system folder there is nothing to lock and the language
// step reports it; where the lock file may not be created (a catalogue that
// may not be written) or the file system has no locks, the run goes on
// without it.
void lockCatalogue(CommandMode mode);
// Lets the lock go and removes the lock file; a run cut short by the fatal
// error report does the same as it closes its files.
void unlockCatalogue();

}  // namespace kartuvo

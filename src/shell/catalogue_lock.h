// One run at a time on a catalogue folder. Every command that writes holds
// an exclusive lock on system/kartuvo.lck and, where the system has one, on
// the folder system/ itself, from start-up to its end, so that
// no other run can sort, add, rename or list the same catalogue meanwhile;
// a second run that finds the catalogue locked stops at once with the report
// for "Permission denied" and a line on standard error saying why.
#pragma once

#include "command_mode.h"
#include "files.h"

namespace kartuvo {

inline constexpr const char* kLockPath = "system/kartuvo.lck";

// The lock a run holds, owned by the top of the run: released by release()
// at the run's end, or by the destructor on the way to the fatal report.
struct CatalogueLock {
  platform::FileHandle file;    // open while the lock file's lock is held
  platform::FileHandle folder;  // open while the folder's lock is held
  CatalogueLock() = default;
  CatalogueLock(CatalogueLock&&) = default;
  CatalogueLock& operator=(CatalogueLock&&) = delete;
  ~CatalogueLock() { release(); }
  // Removes the lock file and lets the lock go; nothing when none is held.
  void release();
};

// Takes the lock for a run of `mode`. The help screen and the version take
// none (their runs never come here): the help only counts the records
// (creating an empty database when there is none, in one step that cannot
// harm another run), so it works while another run is busy.
// Where there is no system folder there is nothing to lock and the language
// step reports it. Either lock alone keeps every other run out; the run
// goes on without one only where it cannot be had at all (the lock file may
// not be made, the file system has no locks), and where neither can be had
// it goes on unlocked and says so on standard error.
// A run that writes nothing (`sweep` false) leaves the scratch files of
// ended runs where they are.
CatalogueLock lockCatalogue(CommandMode mode, bool sweep);

}  // namespace kartuvo

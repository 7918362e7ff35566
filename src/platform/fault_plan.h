// The fault plan of the test build: which file operations of a run fail,
// and how. Each public operation of the file layer (files.h) asks the plan
// once, before it calls the system, so a plan does the same on every system.
// The installed program never sets a plan: then every operation goes to the
// system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"

namespace kartuvo::platform {

// List is the opening of a folder's listing, ReadDir each read of its
// entries (one per entry, and the one that finds its end); Fstat is the
// look at a file that an opening has just opened.
enum class FileOp { Open, Read, Write, Length, Truncate, Sync, Close, Rename, Remove, List, Stat, Chmod,
                    Chown, Lock, ReadDir, Fstat, MakeFolder, Any /* in a rule: every kind of operation */ };

struct FaultRule {
  FileOp op = FileOp::Open;
  std::string pathPart;   // fail only operations whose path contains this; empty: any
  Access access = Access::ReadOnly;
  bool anyAccess = true;  // for Open: only openings with `access` when false
  int nth = 0;            // fail the nth matching operation (1-based); 0: every one
  int error = 0;          // the errno to report, or kKillRun or kPauseRun
};
// In a rule: the run is ended by SIGKILL at that operation, before it is done.
inline constexpr int kKillRun = -1;
// In a rule: the pause action (setPauseAction) is called at that operation,
// which is then done as usual.
inline constexpr int kPauseRun = -2;

// Replaces the plan. With no rules every operation goes to the system.
void setFaultPlan(std::vector<FaultRule> rules);
// Parses "op[:access][@pathpart][#nth]=ERRNAME" rules separated by ",", for
// example "write@msx.dat#2=ENOSPC", "open:rw@msx.dat=EACCES" or "any#7=EIO"
// (the 7th operation of any kind). "=KILL" stops the process with SIGKILL at
// that operation, before it is done, as a kill at that very moment would;
// "=PAUSE" holds it there in the pause action. False on a malformed text.
[[nodiscard]] bool parseFaultPlan(const std::string& text, std::vector<FaultRule>& rules);
// Every operation the plan is asked about from now on adds one to *counter
// (nullptr: none is counted), so a test can learn how many a run makes.
void countOperations(std::uint64_t* counter);
void setPauseAction(void (*action)());

// True when a plan is set or operations are counted: only then is an
// operation's path worked out for the plan.
bool faultPlanActive();

// What the plan says of this operation: 0 to go on, an errno to fail it
// with, or kKillRun. A "=PAUSE" rule calls the pause action here and lets
// the operation go on (0).
int plannedFault(FileOp op, const std::string& path, Access access = Access::ReadOnly);

}  // namespace kartuvo::platform

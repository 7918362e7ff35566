// Where the MSX software database is looked for, and reading it once for a
// run: the first file of the list that exists is read. The list is, on
// POSIX systems, $KARTUVO_SOFTWAREDB, the user's openMSX folder
// ($HOME/.openMSX/share/softwaredb.xml), then the system's
// (/usr/share/openmsx, /usr/local/share/openmsx); on Windows
// %KARTUVO_SOFTWAREDB%, %USERPROFILE%\Documents\openMSX\share and
// %ProgramFiles%\openMSX\share. KARTUVO_SOFTWAREDB set to the empty text
// means no database at all; naming a file that is not there, the next place
// is tried.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "software_database.h"

namespace kartuvo {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The files to try, in order, for the environment given; a variable that is
// not set leaves its place out.
std::vector<std::string> softwareDatabaseCandidates(const EnvironmentLookup& environment, bool windows);
// The first candidate that exists, or "" when none does.
std::string findSoftwareDatabase(const std::vector<std::string>& candidates);

// Finds the database in the process's environment and reads it. A damaged
// file gives one line on standard error ("kartuvo: <file>: <what>") and
// what could be read (after what `screen` has printed); no file gives an
// empty table, silently.
SoftwareDatabase loadSoftwareDatabase(Console& screen);

// The database of this run: loaded by the first call, held for the rest of
// the run, so that it is read only by a run that needs it, and once; what
// the reading has to say goes to the run's console `screen`.
const SoftwareDatabase& softwareDatabaseOfRun(Console& screen);

}  // namespace kartuvo

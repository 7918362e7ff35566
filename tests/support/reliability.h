// Shared pieces of the reliability tests (faults at every file operation,
// kills at random moments, two runs at once): a small catalogue folder that
// every writing command has work in, each command with its piped answers, and
// the checks that a run cut short by any of these left the user's files as
// they must be.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo::testing {

// One writing command as a test starts it.
struct WritingCommand {
  std::string option;       // "-ADD"
  std::string answers;      // its piped standard input
  std::string rerunAnswers; // the input of a second run that completes the work
};

// -ADD, -EDIT (with piped answers), -RENAME, -SHORT, -LIST, -SPANISH, -ENGLISH, -CHECK, -AUTO.
const std::vector<WritingCommand>& writingCommands();

// The folder's files with the stamps of the rename log's headers made equal,
// so that runs at different times compare.
using Files = std::map<std::string, std::string>;
Files normalisedSnapshot(const TempDir& dir);
// The SHA-1s the hash file gives the records, by signature, names aside
// (the spare answers of a second -ADD give its records other names).
std::multiset<std::pair<std::string, std::string>> heldBySignature(const Files& files);
// The names of the files in which two folders differ, for messages.
std::string differences(const Files& a, const Files& b);

// The fixture: an English catalogue of six records (two of them name images
// in inbox/), five images in inbox/ (two known, three not, one with a long
// name), two images in know/ that only -CHECK has work with (one record
// without a line, one image under another name than its record's, whose
// line system/hashes.txt holds), an old rename log and an old list.txt, and
// the software database that -AUTO is pointed at (kSoftwareDatabase).
inline constexpr const char* kSoftwareDatabase = "softwaredb.xml";
void makeFixture(const TempDir& dir);
// The images of the fixture by their bytes, and the name each has in inbox/.
const std::map<std::string, std::string>& fixtureImages();  // bytes -> inbox file name

// What a command may leave behind when it is cut short, given the folder
// before the run and after a clean run from the same start. Each check
// records a test failure with `what` in its message.
void checkCutShort(const WritingCommand& command, const Files& before, const Files& clean, const Files& after,
                   const std::string& what);

// The image check alone: every image of the fixture exactly once in inbox/
// or know/, with its bytes, and no other file there.
void checkImagesOnce(const Files& after, const std::string& what);

// The images in know/ that have no line in what the run added to the rename
// log, by their file names: after any end of a -RENAME run, none.
std::vector<std::string> movedImagesNotLogged(const Files& before, const Files& after);

// Runs the command again, without faults, and checks that it completes and
// leaves what a clean run leaves (the -ADD names of its spare answers apart).
// Returns the scratch files (".kartuvo-" in their names) that an earlier run
// left and that are still there; they are not checked otherwise.
unsigned checkRerunCompletes(const TempDir& dir, const WritingCommand& command, const Files& clean,
                             const std::string& what);

// The program's run options for a command: its answers, TZ=UTC.
RunOptions commandOptions(const WritingCommand& command);

// A clean run of the command on a fresh fixture by the faulty build: its
// result, the files it leaves (normalised) and the number of its file
// operations.
std::uint64_t countedCleanRun(const WritingCommand& command, RunResult& clean, Files& after);

}  // namespace kartuvo::testing

#include <new>

#include "database_listing.h"
#include "database_sort.h"
#include "inbox.h"
#include "name_editor.h"
#include "terminal.h"
#include "catalogue_lock.h"
#include "closing_summary.h"
#include "console.h"
#include "failure.h"
#include "sites.h"
#include "language.h"
#include "command_mode.h"
#include "run.h"
#include "run_state.h"

namespace kartuvo {

namespace {

using namespace run_sites;  // the location codes, sites.def

// The run from the screen's set-up to the closing summary; returns the exit
// status. A failure leaves it by the RunFailure of failRun.
int runCourse(const std::string& commandTail) {
  RunState run;

  Console& screen = console();
  screen.setScreenColours(kNormalColour, 0, 0);
  screen.clearScreen();

  const CommandMode mode = parseCommandMode(commandTail);
  CatalogueLock lock = lockCatalogue(mode);
  settleLanguage(run, mode);

  // Known images that -RENAME could not move: the run did not do all it was
  // asked, and a script must learn it from the exit status.
  unsigned imagesNotMoved = 0;
  InboxScan scan;
  switch (mode) {
    case CommandMode::Spanish:
    case CommandMode::English:
      break;
    case CommandMode::Sort:
      runDatabaseSort(run);
      break;
    case CommandMode::List:
      runDatabaseListing(run);
      break;
    case CommandMode::Edit:
      runNameEditor(run);
      break;
    case CommandMode::Help:
      showHelpScreen(run);
      break;
    case CommandMode::Add:
    case CommandMode::Rename: {
      if (!scanInbox(run, scan)) break;
      if (mode == CommandMode::Add) runAddRoms(run, scan);
      else imagesNotMoved = runRenameRoms(run, scan);
      break;
    }
  }

  printClosingSummary(run);
  lock.release();
  screen.flush();
  // Output that never arrived is a failure, though the run went on so that
  // no file was left halfway; standard error says what was lost.
  if (screen.broken()) {
    std::string lines = diagnosticLines({kStandardOutput, systemErrorText(screen.brokenError())});
    platform::writeStandardError(lines.data(), lines.size());
  }
  // An inbox/ that could not be read showed no image; the run is no success.
  if (scan.unreadableInbox != 0) {
    std::string lines = diagnosticLines(errnoCause(scan.unreadableInbox, "inbox"));
    platform::writeStandardError(lines.data(), lines.size());
  }
  return screen.broken() || imagesNotMoved > 0 || scan.unreadableInbox != 0 ? 1 : 0;
}

// For the top of the run, once every step below it is left: prints the
// report on the console, waits for a key when a person sits at the terminal,
// then writes the cause to standard error, so that it is the last thing a
// terminal shows and comes after the report when both streams go to one
// file. Returns the exit status: 1, or 130 for *Break*.
int reportRunFailure(const RunFailure& failure) {
  enterReport();
  Console& screen = console();
  // *Break* follows the line typed at the prompt; a report starts a line.
  if (!failure.userBreak) screen.endLine();
  screen.printLine(reportLine(failure));
  // When a person sits at the terminal, the report stays until a key is hit.
  if (platform::standardInputIsTerminal() && platform::standardOutputIsTerminal()) {
    {
      // Raw mode first, so that a key pressed while the prompt appears is
      // not echoed onto the report; it ends before the program does.
      platform::RawMode raw;
      screen.endLine();
      screen.printText("Hit any key to return to system");
      screen.flush();
      platform::sleepMilliseconds(300);
      platform::discardTypeAhead();
      unsigned char key;
      (void)platform::readKeyByte(key, -1);
      // The rest of a key that sends several bytes must not reach the shell.
      platform::sleepMilliseconds(50);
      platform::discardTypeAhead();
    }
    screen.endLine();
  }
  screen.flush();
  if (failure.userBreak) return 130;
  // The cause is written even when standard output is gone.
  std::string lines = diagnosticLines(failure.cause);
  platform::writeStandardError(lines.data(), lines.size());
  return 1;
}

}  // namespace

int runProgram(const std::string& commandTail) {
  // First of all: a standard stream the run was started without gets
  // /dev/null, before any file can be opened under its number.
  if (!platform::openMissingStandardStreams()) return 1;
  platform::ignoreFileSizeLimitSignal();
  reportFailedAllocations(kSiteOutOfMemory);
  // A closed pipe on standard output must not kill the run halfway through
  // a file; the console just stops writing.
  platform::ignoreBrokenPipe();
  // A run cut short has left every step of it when its report is printed:
  // their files are closed (appended lines written, unfinished replacements
  // thrown away), the catalogue is unlocked and the terminal is in its own
  // mode again, each by the destructor of what held it.
  try {
    return runCourse(commandTail);
  } catch (const RunFailure& failure) {
    return reportRunFailure(failure);
  } catch (const std::bad_alloc&) {
    return reportRunFailure(outOfMemoryFailure());
  }
}

}  // namespace kartuvo

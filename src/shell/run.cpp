#include <new>
#include <optional>
#include <string>
#include <vector>

#include "auto_roms.h"

#include "check.h"
#include "database_listing.h"
#include "database_sort.h"
#include "add_roms.h"
#include "inbox_scan.h"
#include "rename_roms.h"
#include "name_editor.h"
#include "terminal.h"
#include "catalogue_folders.h"
#include "catalogue_lock.h"
#include "closing_summary.h"
#include "console.h"
#include "failure.h"
#include "line_input.h"
#include "sites.h"
#include "language.h"
#include "command_mode.h"
#include "program_version.h"
#include "run.h"
#include "run_state.h"

namespace kartuvo {

namespace {

using namespace run_sites;  // the location codes, sites.def

// The last line of a dry run's standard error, however it ends.
constexpr const char* kDryRunLine = "kartuvo: dry run: nothing was written\n";

void tellDryRun() { platform::writeStandardError(kDryRunLine, std::char_traits<char>::length(kDryRunLine)); }

// The help screen, for a help request and for a tail that names no command
// (a usage error: exit status 2, and standard error names the tail). It
// takes no lock. Outside a catalogue folder it speaks English, counts no
// database and makes no file, and standard error tells how to start one.
int runHelpScreen(RunState& run, CommandMode mode, const std::string& commandTail) {
  Console& screen = run.console;
  const bool catalogueFolder = !outsideACatalogue();
  if (catalogueFolder) settleLanguage(run, mode);
  else run.language = Language::English;
  showHelpScreen(run, catalogueFolder);
  printClosingSummary(run, catalogueFolder ? std::nullopt : std::optional<std::uint64_t>(0));
  screen.flush();
  std::string lines;
  if (screen.broken()) lines += diagnosticLine({kStandardOutput, systemErrorText(screen.brokenError())});
  if (mode == CommandMode::UnknownCommand) lines += diagnosticLine({"", "unknown command: " + commandTail});
  if (!catalogueFolder) lines += startHintLine();
  if (!lines.empty()) platform::writeStandardError(lines.data(), lines.size());
  if (mode == CommandMode::UnknownCommand) return 2;
  return screen.broken() ? 1 : 0;
}

// What a run that went to its end still did not do, on standard error.
void tellWhatWentAmiss(Console& screen, CommandMode mode, const InboxScan& scan) {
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
  // Piped answers left over tell a script that its answers and the
  // questions did not match.
  if (mode == CommandMode::Add || mode == CommandMode::Edit) reportUnusedAnswerLines(screen);
}

// The one command of the run. Returns what it left undone: known images
// that -RENAME could not move, filed ones that -EDIT could not rename,
// those -CHECK found changed or missing, the names file's lines -AUTO
// refused. The run did not do all it was asked, or found the catalogue
// unsound, and a script must learn it from the exit status.
unsigned runTheCommand(const RunState& run, const CommandLine& line, InboxScan& scan,
                       std::optional<std::uint64_t>& recordsHeld) {
  switch (line.mode) {
    case CommandMode::Sort:
      runDatabaseSort(run);
      return 0;
    case CommandMode::List:
      runDatabaseListing(run);
      return 0;
    case CommandMode::Edit:
      return runNameEditor(run);
    case CommandMode::Check:
      return runCheck(run);
    case CommandMode::Auto: {
      AutoOutcome outcome = runAutoRoms(run, line.autoOptions, scan);
      if (line.autoOptions.dryRun) recordsHeld = outcome.records;
      return outcome.refusedLines;
    }
    case CommandMode::Add:
    case CommandMode::Rename:
      if (!scanInbox(run, scan)) return 0;
      if (line.mode == CommandMode::Rename) return runRenameRoms(run, scan);
      runAddRoms(run, scan);
      return 0;
    case CommandMode::Spanish:
    case CommandMode::English:
    case CommandMode::Help:
    case CommandMode::UnknownCommand:
    case CommandMode::Version:
      return 0;  // the language step was all, or their runs end before
  }
  return 0;
}

// The run from the screen's set-up to the closing summary; returns the exit
// status. A failure leaves it by the RunFailure of failRun.
int runCourse(Console& screen, const CommandLine& line) {
  const CommandMode mode = line.mode;
  const std::string& commandTail = line.tail;
  const bool dryRun = line.autoOptions.dryRun;  // set only for -AUTO
  // Its one line and nothing else: not even the screen is set up.
  if (mode == CommandMode::Version) return printVersion();

  RunState run{screen};
  screen.setScreenColours(kNormalColour, 0, 0);
  screen.clearScreen();

  if (showsHelpScreen(mode)) return runHelpScreen(run, mode, commandTail);
  // A catalogue in one command: the folders first, so that the run can take
  // the lock in the system/ it made.
  if (mode == CommandMode::Spanish || mode == CommandMode::English) makeCatalogueFolders();
  CatalogueLock lock = lockCatalogue(mode, !dryRun);
  settleLanguage(run, mode);
  if (mode == CommandMode::Rename) makeKnownFolder();

  InboxScan scan;
  // A dry run's summary counts the records the catalogue would hold.
  std::optional<std::uint64_t> recordsHeld;
  const unsigned imagesNotMoved = runTheCommand(run, line, scan, recordsHeld);

  printClosingSummary(run, recordsHeld);
  lock.release();
  screen.flush();
  tellWhatWentAmiss(screen, mode, scan);
  if (dryRun) tellDryRun();
  return screen.broken() || imagesNotMoved > 0 || scan.unreadableInbox != 0 ? 1 : 0;
}

// For the top of the run, once every step below it is left: prints the
// report on the console, then writes the cause to standard error (after the
// report when both streams go to one file), then waits for a key when a
// person sits at the terminal, so the cause shows under the report while
// the program waits. Returns the exit status: 1, or 130 for *Break*.
int reportRunFailure(Console& screen, const RunFailure& failure, bool dryRun) {
  enterReport();
  // *Break* follows the line typed at the prompt; a report starts a line.
  if (!failure.userBreak) screen.endLine();
  screen.printLine(reportLine(failure));
  screen.flush();
  // The cause is written even when standard output is gone. At a terminal it
  // comes right under the report, before the key wait, so that the user
  // reads what failed while the program waits; it is written while the
  // terminal still turns a line feed into a new line.
  std::string lines = failure.userBreak ? std::string() : diagnosticLines(failure.cause);
  if (dryRun) lines += kDryRunLine;
  if (!lines.empty()) platform::writeStandardError(lines.data(), lines.size());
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
    screen.flush();
  }
  return failure.userBreak ? 130 : 1;
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments) {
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
  // The one console of the run, made from the streams as they are now; every
  // step of the run prints on it, the report too.
  Console screen(consoleSetupOfStreams());
  bool dryRun = false;
  try {
    CommandLine line = parseArguments(arguments);
    dryRun = line.autoOptions.dryRun;
    return runCourse(screen, line);
  } catch (const RunFailure& failure) {
    return reportRunFailure(screen, failure, dryRun);
  } catch (const std::bad_alloc&) {
    return reportRunFailure(screen, outOfMemoryFailure(), dryRun);
  }
}

}  // namespace kartuvo

// The line on standard error that follows every fatal error report and names
// what failed, the line that tells how to start a catalogue folder, and where
// they come: after the report, before its key wait at a terminal, never in
// standard output, and also when standard output is gone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kAddNotice =
    "The ROM A is not found in database\nType a new name or press ENTER to skip\nROM name? ";

// Each run fails; its whole standard output is what it always was, and its
// standard error is the exact lines given.
TEST(Diagnostics, EveryFailureNamesWhatFailed) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> setUp;
    std::vector<std::string> args;
    RunOptions options;
    std::string out;
    std::string err;
  } cases[] = {
      {"a folder that is no catalogue yet", [](const TempDir&) {}, {"-ADD"}, {},
       fatalReport("Path not found", "0103:0004"),
       diagnosticLine("system/lang.dat", "No such file or directory") + startCatalogueLine()},
      {"a file where the system folder should be", [](const TempDir& dir) { dir.write("system", "x"); },
       {"-ENGLISH"}, {},
       fatalReport("Path not found", "0103:0001"),
       diagnosticLine("system/lang.dat", "Not a directory") + startCatalogueLine()},
      {"the input ends before an answer",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         putImage(dir, "a.rom", imageBytes(16384, 1));
       },
       {"-ADD"}, inboxOptions(""),
       crlf(scanScreen(true, 0, 1) + kAddNotice) + fatalReport("Input past end of file", "0105:0001"),
       diagnosticLine("standard input", "end of input before an answer")},
      {"an image that cannot be read",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         putImage(dir, "a.rom", imageBytes(16384, 1));
       },
       {"-ADD"}, {.faulty = true, .faults = "read@inbox/a.rom=EIO"},
       crlf(scanScreen(true, 0, 1)) + fatalReport("Device I/O error", "0302:0002"),
       diagnosticLine("inbox/a.rom", "Input/output error")},
      {"a full disk under the catalogue",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         putImage(dir, "a.rom", imageBytes(16384, 1));
       },
       {"-ADD"}, {.input = "Alpha\n", .faulty = true, .faults = "write@msx.dat=ENOSPC"},
       crlf(scanScreen(true, 0, 1) + kAddNotice + "\n") + fatalReport("Disk full", "0303:0005"),
       diagnosticLine("system/msx.dat", "No space left on device")},
      {"a read-only catalogue under -SHORT",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         dir.write("system/msx.dat", databaseBytes({"B", "A"}));
       },
       {"-SHORT"}, {.faulty = true, .faults = "open:rw@msx.dat=EROFS,open:w@msx.dat=EROFS"},
       "Shorting database ... " + fatalReport("Permission denied", "0203:0002"),
       diagnosticLine("system/msx.dat", "Read-only file system")},
      {"a list that the disk cannot take",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         dir.write("system/msx.dat", databaseBytes({"Alpha"}));
       },
       {"-LIST"}, {.faulty = true, .faults = "write@list.txt=ENOSPC"},
       crlf("Making ROMS database list\nMaking file LIST.TXT > .") + fatalReport("Disk full", "0202:0005"),
       // The new list is written beside the old one, which stays whole.
       diagnosticLine("list.txt", "No space left on device")},
      {"a tree copied from a FAT disk names its files as they are",
       [](const TempDir& dir) {
         dir.makeFolder("SYSTEM");
         dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
         dir.write("SYSTEM/MSX.DAT", databaseBytes({"B", "A"}));
       },
       {"-SHORT"}, {.faulty = true, .faults = "read@MSX.DAT=EIO"},
       "Shorting database ... " + fatalReport("Device I/O error", "0203:0004"),
       diagnosticLine("SYSTEM/MSX.DAT", "Input/output error")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setUp(dir);
    RunResult run = runKartuvo(dir, c.args, c.options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// A run that ends normally writes nothing to standard error.
TEST(Diagnostics, NoLineWithoutAFailure) {
  TempDir dir;
  dir.makeCatalogue(true);
  RunResult run = runKartuvo(dir, {"-LIST"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST(Diagnostics, TheLineIsWrittenWhenStandardOutputIsGone) {
  TempDir dir;
  RunResult run = runKartuvo(dir, {"-LIST"}, {.outputFile = "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, diagnosticLine("system/lang.dat", "No such file or directory") + startCatalogueLine());
}

// At a terminal the lines on standard error (here on the same terminal) come
// right under the report and before its key wait, so the user reads what
// failed while the program waits; nothing follows the key.
TEST(DiagnosticsAtATerminal, TheLinesComeBeforeTheKeyWait) {
  const struct {
    const char* what;
    bool catalogue;
    const char* faults;  // nullptr: none
    std::string report;
    std::string lines;
  } cases[] = {
      {"no catalogue yet", false, nullptr, "File not found in module KARTUVO  at address 0103:0004",
       diagnosticLine("system/lang.dat", "No such file or directory") + startCatalogueLine()},
      {"a list the disk cannot take", true, "write@list.txt=ENOSPC",
       "Disk full in module KARTUVO  at address 0202:0005", diagnosticLine("list.txt", "No space left on device")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.makeFolder("system");
    if (c.catalogue) {
      dir.makeCatalogue(true);
      dir.write("system/msx.dat", databaseBytes({"Alpha"}));
    }
    PtyOptions options;
    if (c.faults) {
      options.faulty = true;
      options.env = {{"KARTUVO_FAULTS", c.faults}};
    }
    PtySession session(dir, {"-LIST"}, options);
    ASSERT_TRUE(session.waitFor("Hit any key to return to system")) << lf(session.screen);
    // The terminal turns each line feed into CR LF (the report's CR LF too).
    const std::string shown = c.report + "\r\r\n" + crlf(c.lines) + "\r\r\nHit any key to return to system";
    std::size_t report = session.screen.find(c.report);
    ASSERT_NE(report, std::string::npos) << lf(session.screen);
    EXPECT_EQ(session.screen.substr(report), shown);
    int status = -1;
    for (int tries = 0; tries < 50 && status == -1; ++tries) {
      session.send("x");
      status = session.waitExit(100);
    }
    EXPECT_EQ(status, 1);
    std::size_t wait = session.screen.find("Hit any key to return to system");
    EXPECT_EQ(session.screen.find("kartuvo:", wait), std::string::npos) << lf(session.screen.substr(wait));
  }
}

// *Break* is the user's own doing: its exit status says it, no line follows.
// The run has let go of the catalogue by the time its key wait shows.
TEST(DiagnosticsAtATerminal, BreakGetsNoLine) {
  TempDir dir;
  dir.makeCatalogue(true);
  putImage(dir, "a.rom", imageBytes(16384, 1));
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  ASSERT_TRUE(session.waitFor("ROM name? "));
  EXPECT_TRUE(dir.exists("system/kartuvo.lck"));
  session.send("\x03");
  ASSERT_TRUE(session.waitFor("Hit any key to return to system"));
  EXPECT_FALSE(dir.exists("system/kartuvo.lck"));
  int status = -1;
  for (int tries = 0; tries < 50 && status == -1; ++tries) {
    session.send("x");
    status = session.waitExit(100);
  }
  EXPECT_EQ(status, 130);
  EXPECT_NE(session.screen.find("*Break*"), std::string::npos);
  EXPECT_EQ(session.screen.find("kartuvo:"), std::string::npos) << lf(session.screen);
}

}  // namespace
}  // namespace kartuvo::testing

// The course of a run: the closing summary and its count, the language file
// rules, the failures of the language step and the fatal error report.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

std::string englishHelp() {
  return crlf(
      "-?               Shows help\n"
      "-ADD             ADD ROMS to data base\n"
      "-RENAME          Rename all ROMS of INBOX folder\n"
      "-EDIT            Edit a ROM name of database\n"
      "-LIST            Make a list of ROMS on database\n"
      "-SHORT           Short database\n"
      "-SPANISH         Set language to Spanish\n"
      "-ENGLISH         Set language to English\n"
      "-CHECK           Check the ROMS of KNOW folder\n"
      "-AUTO            ADD the ROMS the software database knows\n");
}

TEST(ClosingSummary, CountsWholeRecordsAndCreatesAMissingDatabase) {
  const struct {
    int bytes;  // -1: no database file
    const char* countLine;
  } cases[] = {{300, "ROMS on database: 2 "}, {111, "ROMS on database: 0 "},
               {-1, "ROMS on database: 0 "}, {112 * 12, "ROMS on database: 12 "}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(true);
    std::string database = c.bytes < 0 ? "" : std::string(static_cast<std::size_t>(c.bytes), 'z');
    if (c.bytes >= 0) dir.write("system/msx.dat", database);
    RunResult run = runKartuvo(dir, {"-?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, englishHelp() + closingSummary(c.countLine)) << c.bytes;
    ASSERT_TRUE(dir.exists("system/msx.dat"));
    EXPECT_EQ(dir.read("system/msx.dat"), database);
  }
}

TEST(ClosingSummary, UnknownOptionsShowTheHelpScreen) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"-HELP"}, {"-sort"}, {"-ADD", "X"}, {"-ADD "}, {"/?"}}) {
    TempDir dir;
    dir.makeCatalogue(true);
    EXPECT_EQ(runKartuvo(dir, args).out, englishHelp() + closingSummary("ROMS on database: 0 "));
  }
}

TEST(LanguageFile, OnlyAnExactFirstLineEnglishGivesEnglish) {
  const struct {
    std::string content;
    bool english;
  } cases[] = {
      {"ENGLISH\r\n", true},          {"ENGLISH", true},
      {"ENGLISH\r\nFRENCH\r\n", true}, {"ENGLISH\r", true},
      {"english\r\n", false},         {"English\r\n", false},
      {"ENGLISH \r\n", false},        {" ENGLISH\r\n", false},
      {"SPANISH\r\n", false},         {"FRENCH\r\n", false},
      {"\r\nENGLISH\r\n", false},     {"ENGLISH\n", false},
      {"ENGLISHX\r\n", false},       {std::string("EN\0GLISH\r\n", 10), true},
      {"ENGLISH" + std::string(200000, 'x') + "\r\n", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeFolder("system");
    dir.write("system/lang.dat", c.content);
    RunResult run = runKartuvo(dir, {"-LIST-NOT"});
    std::string countLine = c.english ? "ROMS on database: 0 " : "ROMS en la base de datos: 0 ";
    EXPECT_EQ(run.out.substr(run.out.size() - countLine.size() - 2), countLine + "\r\n") << lf(c.content);
    EXPECT_EQ(dir.read("system/lang.dat"), c.content) << "read-only use must not change it";
  }
}

// Only the start of the first line is read, whatever the size of the file:
// one read of its first 64 KiB, never the rest (a second read would fail).
TEST(LanguageFile, OnlyTheStartOfItsFirstLineIsRead) {
  const struct {
    std::string content;
    bool english;
  } cases[] = {
      {"ENGLISH" + std::string(300000, 'x'), false},
      {"ENGLISH\r\n" + std::string(300000, 'x'), true},
      {"ENGLISH" + std::string(300000, '\0') + "\r\n", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeFolder("system");
    dir.write("system/lang.dat", c.content);
    RunResult run = runKartuvo(dir, {"-?"}, {.faulty = true, .faults = "read@lang.dat#2=EIO"});
    std::string countLine = c.english ? "ROMS on database: 0 " : "ROMS en la base de datos: 0 ";
    EXPECT_EQ(run.status, 0) << lf(run.out);
    ASSERT_GE(run.out.size(), countLine.size() + 2);
    EXPECT_EQ(run.out.substr(run.out.size() - countLine.size() - 2), countLine + "\r\n");
  }
}

// A catalogue copied from a FAT disk: names in upper case are found, an
// existing file keeps its name when it is rewritten, and a file the run
// creates gets the lower-case name.
TEST(LanguageFile, UpperCaseNamesOfAFatDisk) {
  TempDir dir;
  dir.makeFolder("SYSTEM");
  dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
  dir.write("SYSTEM/MSX.DAT", std::string(336, 'm'));
  EXPECT_EQ(runKartuvo(dir, {"-?"}).out, englishHelp() + closingSummary("ROMS on database: 3 "));
  dir.makeFolder("INBOX");
  dir.makeFolder("Know");
  RunResult spanish = runKartuvo(dir, {"-SPANISH"});
  EXPECT_EQ(spanish.status, 0);
  EXPECT_EQ(dir.snapshot(), (std::map<std::string, std::string>{{"INBOX/", ""},
                                                               {"Know/", ""},
                                                               {"SYSTEM/", ""},
                                                               {"SYSTEM/LANG.DAT", "SPANISH\r\n"},
                                                               {"SYSTEM/MSX.DAT", std::string(336, 'm')}}));
  TempDir fresh;
  fresh.makeFolder("System");
  EXPECT_EQ(runKartuvo(fresh, {"-ENGLISH"}).status, 0);
  EXPECT_EQ(fresh.snapshot(), (std::map<std::string, std::string>{{"System/", ""},
                                                                 {"System/lang.dat", "ENGLISH\r\n"},
                                                                 {"System/msx.dat", ""},
                                                                 {"inbox/", ""},
                                                                 {"know/", ""}}));
}

TEST(LanguageFile, EnglishReplacesWhatTheFileHeld) {
  TempDir dir;
  dir.makeFolder("system");
  dir.write("system/lang.dat", "SPANISH\r\nsome longer leftover text\r\n");
  EXPECT_EQ(runKartuvo(dir, {"-ENGLISH"}).status, 0);
  EXPECT_EQ(dir.read("system/lang.dat"), "ENGLISH\r\n");
  EXPECT_EQ(runKartuvo(dir, {"-?"}).out, englishHelp() + closingSummary("ROMS on database: 0 "));
}

TEST(LanguageStep, FailuresEndTheRunBeforeAnyCommand) {
  const std::string kMissing = diagnosticLine("system/lang.dat", "No such file or directory");
  const std::string kStart = startCatalogueLine();
  const std::string kEnded = diagnosticLine("system/lang.dat", "end of file before the line to be read");
  const struct {
    const char* name;
    bool systemFolder;
    const char* languageFile;  // nullptr: none
    const char* option;
    std::string out;
    std::string err;
  } cases[] = {
      {"no system, reading", false, nullptr, "-SHORT", fatalReport("Path not found", "0103:0004"),
       kMissing + kStart},
      {"no language file", true, nullptr, "-LIST", fatalReport("File not found", "0103:0004"), kMissing + kStart},
      {"empty language file", true, "", "-?", fatalReport("Input past end of file", "0103:0005"), kEnded},
      {"ctrl-z first", true, "\x1A" "ENGLISH\r\n", "-?", fatalReport("Input past end of file", "0103:0005"),
       kEnded},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.systemFolder) dir.makeFolder("system");
    if (c.languageFile) dir.write("system/lang.dat", c.languageFile);
    auto before = dir.snapshot();
    RunResult run = runKartuvo(dir, {c.option});
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(dir.snapshot(), before) << c.name << ": nothing may be created or changed";
  }
}

TEST(LanguageStep, ReadOnlyLanguageFileCannotBeWritten) {
  TempDir dir;
  dir.makeCatalogue(false);
  RunResult faulty = runKartuvo(dir, {"-ENGLISH"},
                                {.faulty = true, .faults = "open:w@lang.dat=EACCES"});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_EQ(faulty.out, fatalReport("Path/File access error", "0103:0001"));
  EXPECT_EQ(faulty.err, diagnosticLine("system/lang.dat", "Permission denied"));
  EXPECT_EQ(dir.read("system/lang.dat"), "SPANISH\r\n");

  RunResult locked = runKartuvo(dir, {"-SPANISH"}, {.faulty = true, .faults = "open:w@lang.dat=EROFS"});
  EXPECT_EQ(locked.out, fatalReport("Permission denied", "0103:0001"));
  EXPECT_EQ(locked.err, diagnosticLine("system/lang.dat", "Read-only file system"));
  EXPECT_EQ(locked.status, 1);
}

TEST(LanguageStep, ReadOnlyLanguageFileForARealUser) {
  TempDir dir;
  if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
  dir.makeCatalogue(false);
  ::chmod(dir.at("system/lang.dat").c_str(), 0444);
  RunResult run = runKartuvo(dir, {"-ENGLISH"}, {.asNobody = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, fatalReport("Path/File access error", "0103:0001"));
  EXPECT_EQ(dir.read("system/lang.dat"), "SPANISH\r\n");
}

TEST(Database, ReadOnlyDatabaseIsStillCounted) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", std::string(224, 'r'));
  RunResult faulty = runKartuvo(
      dir, {"-?"}, {.faulty = true, .faults = "open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES"});
  EXPECT_EQ(faulty.status, 0);
  EXPECT_EQ(faulty.out, englishHelp() + closingSummary("ROMS on database: 2 "));
}

TEST(Database, ReadOnlyDatabaseIsStillCountedForARealUser) {
  TempDir dir;
  if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", std::string(224, 'r'));
  ::chmod(dir.at("system/msx.dat").c_str(), 0444);
  RunResult real = runKartuvo(dir, {"-?"}, {.asNobody = true});
  EXPECT_EQ(real.status, 0);
  EXPECT_EQ(real.out, englishHelp() + closingSummary("ROMS on database: 2 "));
  EXPECT_EQ(dir.read("system/msx.dat"), std::string(224, 'r'));
}

// Each failure of the system as the user reads it in the report: the count
// of the closing summary opens the catalogue (0104:0001) and asks its length
// (0104:0002), and the report names the condition in the classic words.
TEST(Database, FailuresOfTheClosingCount) {
  const struct {
    const char* faults;
    const char* report;
  } cases[] = {
      {"open@msx.dat=ENOENT", "File not found in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EIO", "Device I/O error in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EMFILE", "Too many files in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=ENOSPC", "Disk full in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EDQUOT", "Disk full in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EACCES", "Path/File access error in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EISDIR", "Path/File access error in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=EROFS", "Permission denied in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=ENAMETOOLONG", "Bad file name in module KARTUVO  at address 0104:0001"},
      {"open@msx.dat=ENOTDIR", "Path not found in module KARTUVO  at address 0104:0001"},
      {"length@msx.dat=EIO", "Device I/O error in module KARTUVO  at address 0104:0002"},
  };
  for (const auto& c : cases) {
    // Windows has no EDQUOT, so the plan of its faulty twin cannot name it.
    if (windowsBuildUnderWine() && std::string(c.faults).find("EDQUOT") != std::string::npos) continue;
    TempDir dir;
    dir.makeCatalogue(true);
    RunResult run = runKartuvo(dir, {"-?"}, {.faulty = true, .faults = c.faults});
    EXPECT_EQ(run.status, 1) << c.faults;
    std::string head = englishHelp() + closingBanner();
    ASSERT_EQ(run.out.substr(0, head.size()), head) << c.faults;
    EXPECT_EQ(run.out.substr(head.size(), std::string(c.report).size() + 4),
              "\r\n" + std::string(c.report) + "\r\n")
        << c.faults;
  }
}

// Output that cannot be written (a full disk, a reader that went away) does
// not stop the run halfway through its files, but the run does not end as a
// success either; standard error says what was lost.
TEST(ClosingSummary, LostOutputIsNoSuccess) {
  TempDir dir;
  dir.makeFolder("system");
  RunResult english = runKartuvo(dir, {"-ENGLISH"}, {.outputFile = "/dev/full"});
  EXPECT_EQ(english.status, 1);
  EXPECT_EQ(english.err, "kartuvo: standard output: No space left on device\n");
  EXPECT_EQ(dir.read("system/lang.dat"), "ENGLISH\r\n");
  EXPECT_TRUE(dir.exists("system/msx.dat"));
  RunResult help = runKartuvo(dir, {"-?"}, {.outputFile = "/dev/full"});
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err, "kartuvo: standard output: No space left on device\n");
  RunResult failed = runKartuvo(dir, {"-?"},
                                {.faulty = true, .faults = "open@lang.dat=EIO", .outputFile = "/dev/full"});
  EXPECT_EQ(failed.status, 1);
}

TEST(Terminal, ColoursClearingAndUtf8ReachOnlyATerminal) {
  TempDir dir;
  dir.makeFolder("system");
  {
    PtySession session(dir, {"-SPANISH"});
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_NE(session.screen.find("\x1b[H\x1b[2J"), std::string::npos);
    EXPECT_NE(session.screen.find("\x1b[0m"), std::string::npos);
    EXPECT_NE(session.screen.find("KARTUVO ahora esta en Espa\xC3\xB1ol"), std::string::npos);
  }
  {
    PtySession session(dir, {"-SPANISH"}, {{"NO_COLOR", "1"}});
    EXPECT_EQ(session.waitExit(), 0);
    EXPECT_EQ(session.screen.find("\x1b[0m"), std::string::npos);
  }
  RunResult redirected = runKartuvo(dir, {"-SPANISH"});
  EXPECT_EQ(redirected.out.find('\x1b'), std::string::npos);
  EXPECT_NE(redirected.out.find("Espa\xA4ol"), std::string::npos);
  EXPECT_EQ(redirected.out.find("\xC3\xB1"), std::string::npos);
}

// At a terminal each printed line reaches the screen when it ends, not only
// when the run is over: here the run is held at the opening of list.txt (a
// named pipe with no reader yet) while the first line must already show.
TEST(Terminal, PrintedLinesReachTheScreenAsTheRunGoesOn) {
  TempDir dir;
  dir.makeCatalogue(true);
  // The run is held at the opening of list.txt until the test lets it go.
  std::string arrived = dir.path + ".arrived", release = dir.path + ".release";
  ASSERT_EQ(::mkfifo(arrived.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  int arrivedEnd = ::open(arrived.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(arrivedEnd, 0);
  PtyOptions options;
  options.faulty = true;
  options.env = {{"KARTUVO_FAULTS", "open@list.txt#1=PAUSE"}, {"KARTUVO_PAUSE_FIFOS", arrived + ":" + release}};
  PtySession session(dir, {"-LIST"}, options);
  pollfd watch{arrivedEnd, POLLIN, 0};
  ASSERT_EQ(::poll(&watch, 1, 5000), 1) << "the run never reached its pause";
  EXPECT_TRUE(session.waitFor("Making ROMS database list\r", 2000)) << lf(session.screen);
  int releaseEnd = ::open(release.c_str(), O_WRONLY);
  ASSERT_GE(releaseEnd, 0);
  ASSERT_EQ(::write(releaseEnd, "G", 1), 1);
  ::close(releaseEnd);
  EXPECT_EQ(session.waitExit(), 0);
  ::close(arrivedEnd);
  ::unlink(arrived.c_str());
  ::unlink(release.c_str());
  EXPECT_EQ(dir.read("list.txt"), "");
}

// A FIFO as list.txt once held the run up at its opening; now it is
// reported at once, after the lines printed before it.
TEST(Terminal, PrintedLinesReachTheScreenBeforeAFifoIsReported) {
  TempDir dir;
  dir.makeCatalogue(true);
  ASSERT_EQ(::mkfifo(dir.at("list.txt").c_str(), 0644), 0);
  PtySession session(dir, {"-LIST"});
  ASSERT_TRUE(session.waitFor("Hit any key to return to system")) << lf(session.screen);
  std::size_t listed = session.screen.find("Making ROMS database list\r");
  std::size_t report = session.screen.find("Path/File access error in module KARTUVO  at address 0202:0002");
  ASSERT_NE(listed, std::string::npos) << lf(session.screen);
  EXPECT_NE(report, std::string::npos) << lf(session.screen);
  EXPECT_LT(listed, report);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  session.send("x");
  EXPECT_EQ(session.waitExit(), 1);
  struct stat st;
  ASSERT_EQ(::lstat(dir.at("list.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Terminal, FatalReportWaitsForAKeyOnlyAtTheTerminal) {
  TempDir dir;
  dir.makeFolder("system");
  PtySession session(dir, {"-LIST"});
  ASSERT_TRUE(session.waitFor("Hit any key to return to system"));
  EXPECT_NE(session.screen.find("File not found in module KARTUVO  at address 0103:0004"),
            std::string::npos);
  // Keys typed in the first moments are thrown away, so that a key pressed
  // just before the failure cannot dismiss the report unread.
  session.send("a");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(session.waitExit(100), -1) << "the key typed ahead must not end the wait";
  session.send("x");
  EXPECT_EQ(session.waitExit(), 1);

  RunResult redirected = runKartuvo(dir, {"-LIST"});
  EXPECT_EQ(redirected.out.find("Hit any key"), std::string::npos);
}

// While the report waits for its key, the run has let go of its files
// already: the list it was replacing keeps its old bytes and the new one is
// gone, and the catalogue is unlocked.
TEST(Terminal, TheReportWaitsWithTheFilesLetGo) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Alpha", "Beta"}));
  dir.write("list.txt", "Old list\r\n");
  PtyOptions options;
  options.faulty = true;
  options.env = {{"KARTUVO_FAULTS", "write@list.txt=EIO"}};
  PtySession session(dir, {"-LIST"}, options);
  ASSERT_TRUE(session.waitFor("Hit any key to return to system")) << lf(session.screen);
  EXPECT_NE(session.screen.find("Device I/O error in module KARTUVO  at address 0202:0005"), std::string::npos)
      << lf(session.screen);
  EXPECT_EQ(dir.read("list.txt"), "Old list\r\n");
  EXPECT_TRUE(scratchFiles(dir).empty());
  EXPECT_FALSE(dir.exists("system/kartuvo.lck"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  session.send("x");
  EXPECT_EQ(session.waitExit(), 1);
}

}  // namespace
}  // namespace kartuvo::testing

namespace kartuvo::testing {
namespace {

// The catalogue's own files that are rewritten whole (the language, the
// database) are rewritten where a symbolic link leads: the link stays, and
// the file it names gets the new contents. list.txt, which the program makes
// for itself, replaces a link in its place and leaves its file alone.
TEST(LinkedFiles, RewritingKeepsTheLinkAndUpdatesItsFile) {
  TempDir dir;
  dir.makeFolder("system");
  dir.makeFolder("shared");
  dir.write("shared/lang.dat", "SPANISH\r\n");
  dir.write("shared/msx.dat", recordBytes(1, "Zeta") + recordBytes(2, "Alpha"));
  dir.write("shared/list.txt", "old list\r\n");
  ASSERT_EQ(::symlink("../shared/lang.dat", dir.at("system/lang.dat").c_str()), 0);
  ASSERT_EQ(::symlink("../shared/msx.dat", dir.at("system/msx.dat").c_str()), 0);
  ASSERT_EQ(::symlink("shared/list.txt", dir.at("list.txt").c_str()), 0);

  EXPECT_EQ(runKartuvo(dir, {"-ENGLISH"}).status, 0);
  EXPECT_EQ(runKartuvo(dir, {"-SHORT"}).status, 0);
  EXPECT_EQ(runKartuvo(dir, {"-LIST"}).status, 0);

  for (const char* link : {"system/lang.dat", "system/msx.dat"}) EXPECT_TRUE(dir.isLink(link)) << link;
  EXPECT_EQ(dir.read("shared/lang.dat"), "ENGLISH\r\n");
  EXPECT_EQ(dir.read("shared/msx.dat"), recordBytes(2, "Alpha") + recordBytes(1, "Zeta"));
  EXPECT_FALSE(dir.isLink("list.txt"));
  EXPECT_EQ(dir.read("list.txt"), "Alpha\r\nZeta\r\n");
  EXPECT_EQ(dir.read("shared/list.txt"), "old list\r\n");
  EXPECT_FALSE(dir.exists("system/msx.da0"));
}

}  // namespace
}  // namespace kartuvo::testing

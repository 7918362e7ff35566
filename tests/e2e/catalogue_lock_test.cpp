// One run at a time on a catalogue folder: while a run that writes is busy
// (here held at one of its prompts), every other writing command stops at
// once with the report and a line on standard error, and changes nothing;
// the busy run then ends as if it had been alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kInUse = "kartuvo: system/kartuvo.lck: another Kartuvo run is using this catalogue\n";

// Two records out of order, an image the catalogue knows and one it does not,
// so that every command would have something to do.
struct BusyCatalogue {
  TempDir dir;
  std::string knownImage = imageBytes(16384, 1);
  std::string unknownImage = imageBytes(16384, 2);
  std::string database =
      recordBytes(1, "Zeta") + recordBytes(2, "Beta") + record(signatureOf(knownImage), "Known");
  BusyCatalogue() {
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    dir.write("system/msx.dat", database);
    dir.write("list.txt", "Old list\r\n");
    dir.write("knowroms.txt", "Old log\r\n");
    putImage(dir, "known.rom", knownImage);
    putImage(dir, "unknown.rom", unknownImage);
  }
};

struct Holder {
  const char* option;
  const char* prompt;   // where it waits while the others try
  const char* answers;  // what it then gets to end
};

const Holder kHolders[] = {
    {"-ADD", "ROM name? ", "Holder_Game\n"},
    {"-EDIT", "> ", "Beta\nRenamed\n"},
};

struct Second {
  const char* option;
  const char* input;
};

const Second kSeconds[] = {
    {"-ADD", "Second_Game\n"}, {"-RENAME", ""}, {"-EDIT", "Zeta\nOther\n"}, {"-SHORT", ""},
    {"-LIST", ""},             {"-SPANISH", ""}, {"-ENGLISH", ""},
};

// What the holder leaves when it ends normally, as if it had run alone.
std::string databaseAfter(const BusyCatalogue& c, const Holder& holder) {
  if (std::string(holder.option) == "-ADD")
    return c.database + record(signatureOf(c.unknownImage), "Holder_Game");
  return recordBytes(1, "Zeta") + recordBytes(2, "Renamed") + record(signatureOf(c.knownImage), "Known");
}

TEST(CatalogueLock, ASecondWritingRunStopsAndChangesNothing) {
  for (const Holder& holder : kHolders) {
    for (const Second& second : kSeconds) {
      SCOPED_TRACE(std::string(holder.option) + " busy, then " + second.option);
      BusyCatalogue c;
      HeldRun busy(c.dir, {holder.option});
      ASSERT_TRUE(busy.waitFor(holder.prompt)) << busy.out;
      auto before = c.dir.snapshot();
      EXPECT_EQ(before.count("system/kartuvo.lck"), 1u);

      RunResult run = runKartuvo(c.dir, {second.option}, inboxOptions(second.input));
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, fatalReport("Permission denied", "0101:0002"));
      EXPECT_EQ(run.err, kInUse);
      EXPECT_EQ(c.dir.snapshot(), before);

      busy.send(holder.answers);
      RunResult ended = busy.finish();
      EXPECT_EQ(ended.status, 0) << ended.out;
      EXPECT_EQ(c.dir.read("system/msx.dat"), databaseAfter(c, holder));
      EXPECT_FALSE(c.dir.exists("system/kartuvo.lck")) << "the lock file goes with the run";
      EXPECT_TRUE(scratchFiles(c.dir).empty());
    }
  }
}

// No help request takes the lock: the help screen (writing nothing but a
// missing empty database), a tail that names no command and --version are
// all shown while another run is busy.
TEST(CatalogueLock, HelpIsShownWhileAnotherRunIsBusy) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* shows;
    const char* err;
  } cases[] = {
      {{"-?"}, 0, "ROMS on database: 3 ", ""},
      {{"-ADD", "X"}, 2, "ROMS on database: 3 ", "kartuvo: unknown command: -ADD X\n"},
      {{"--version"}, 0, "kartuvo ", ""},
  };
  BusyCatalogue c;
  HeldRun busy(c.dir, {"-ADD"});
  ASSERT_TRUE(busy.waitFor("ROM name? ")) << busy.out;
  auto before = c.dir.snapshot();
  for (const auto& request : cases) {
    SCOPED_TRACE(request.args[0]);
    RunResult help = runKartuvo(c.dir, request.args);
    EXPECT_EQ(help.status, request.status);
    EXPECT_NE(help.out.find(request.shows), std::string::npos) << help.out;
    EXPECT_EQ(help.err, request.err);
    EXPECT_EQ(c.dir.snapshot(), before);
  }
  busy.send("Holder_Game\n");
  EXPECT_EQ(busy.finish().status, 0);
}

// A run killed while it held the lock leaves the lock file; the lock itself
// went with the process, so the next run goes ahead.
TEST(CatalogueLock, ALockFileLeftByAKilledRunStopsNobody) {
  BusyCatalogue c;
  {
    HeldRun busy(c.dir, {"-ADD"});
    ASSERT_TRUE(busy.waitFor("ROM name? ")) << busy.out;
  }  // killed with SIGKILL
  ASSERT_TRUE(c.dir.exists("system/kartuvo.lck"));
  RunResult run = runKartuvo(c.dir, {"-LIST"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(c.dir.read("list.txt"), "Zeta\r\nBeta\r\nKnown\r\n");
  EXPECT_FALSE(c.dir.exists("system/kartuvo.lck"));
}

// Without a system folder there is nothing to lock: the run ends with the
// language step's report as it always did, and creates nothing (-RENAME
// makes no know/ outside a catalogue).
TEST(CatalogueLock, NoSystemFolderEndsAtTheLanguageStep) {
  for (const char* option : {"-LIST", "-RENAME"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    RunResult run = runKartuvo(dir, {option});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, fatalReport("Path not found", "0103:0004"));
    EXPECT_TRUE(dir.snapshot().empty());
  }
}

// Started without standard error while the catalogue is busy: the line about
// the lock goes to /dev/null, never into a file the run opened (the lock
// file would otherwise have the number 2).
TEST(CatalogueLock, WithoutStandardErrorTheLineGoesNowhere) {
  BusyCatalogue c;
  HeldRun busy(c.dir, {"-ADD"});
  ASSERT_TRUE(busy.waitFor("ROM name? ")) << busy.out;
  auto before = c.dir.snapshot();
  RunOptions options;
  options.closedStreams = {2};
  RunResult run = runKartuvo(c.dir, {"-SHORT"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, fatalReport("Permission denied", "0101:0002"));
  EXPECT_EQ(c.dir.snapshot(), before);
  EXPECT_EQ(c.dir.read("system/kartuvo.lck"), "");
  busy.send("Holder_Game\n");
  EXPECT_EQ(busy.finish().status, 0);
}

}  // namespace
}  // namespace kartuvo::testing

// How a run fares with each outcome of taking the catalogue's locks (the
// lock file system/kartuvo.lck and the folder system/ itself): a lock that
// another run holds stops it, a system without locks lets it go on with a
// warning, any other failure is the report for its error; a user who may
// not make the lock file is still kept out, and keeps others out, through
// the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kDatabase = recordBytes(1, "Zeta") + recordBytes(2, "Beta");
const std::string kList = "Zeta\r\nBeta\r\n";

void makeCatalogue(const TempDir& dir) {
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", kDatabase);
}

struct LockCase {
  const char* label;
  const char* faults;   // the fault plan of the -LIST run; "" for none
  bool otherRunHolds;   // another run holds the catalogue meanwhile
  int status;
  std::string out;      // after the run's own output, or the whole output
  std::string err;
  bool listed;          // list.txt was written
};

std::string listRun() {
  return "Making ROMS database list\r\nMaking file LIST.TXT > .. Ok\r\n";
}

const LockCase kLockCases[] = {
    {"no locks on this file system", "lock=ENOLCK", false, 0, "",
     "kartuvo: system/kartuvo.lck: No locks available; other runs are not kept out\n", true},
    {"locks refused as an invalid request", "lock=EINVAL", false, 0, "",
     "kartuvo: system/kartuvo.lck: Invalid argument; other runs are not kept out\n", true},
    {"no lock for the file, the folder's lock holds", "lock@kartuvo.lck=ENOLCK", false, 0, "", "", true},
    {"an I/O error locking the folder", "lock=EIO", false, 1, fatalReport("Device I/O error", "0101:0004"),
     "kartuvo: system: Input/output error\n", false},
    {"an I/O error locking the file", "lock@kartuvo.lck=EIO", false, 1,
     fatalReport("Device I/O error", "0101:0003"), "kartuvo: system/kartuvo.lck: Input/output error\n", false},
    {"another run's lock", "", true, 1, fatalReport("Permission denied", "0101:0002"),
     "kartuvo: system/kartuvo.lck: another Kartuvo run is using this catalogue\n", false},
};

TEST(LockOutcomes, EachOutcomeOfTakingTheLocks) {
  for (const LockCase& c : kLockCases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    makeCatalogue(dir);
    std::unique_ptr<HeldRun> holder;
    if (c.otherRunHolds) {
      holder = std::make_unique<HeldRun>(dir, std::vector<std::string>{"-EDIT"});
      ASSERT_TRUE(holder->waitFor("> ")) << holder->out;
    }
    RunOptions options;
    options.faulty = *c.faults != '\0';
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-LIST"}, options);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.out, listRun() + closingSummary("ROMS on database: 2 "));
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.exists("list.txt"), c.listed);
    if (c.listed) {
      EXPECT_EQ(dir.read("list.txt"), kList);
    }
    EXPECT_EQ(dir.read("system/msx.dat"), kDatabase);
  }
}

// A user who may write the catalogue but not the folder system/ cannot make
// the lock file. While that user's -EDIT waits at its prompt, a -SHORT (one
// that could sort: root's, where the tests run as root) is refused, and the
// edit, once accepted, is written into the catalogue it read.
TEST(LockOutcomes, AUserWhoCannotMakeTheLockFileIsStillKeptOutAndKeepsOthersOut) {
  TempDir dir;
  makeCatalogue(dir);
  const bool root = ::geteuid() == 0;
  if (root) {
    if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.at("system").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.at("system/msx.dat").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.at("system/lang.dat").c_str(), 0644), 0);
  } else {
    ASSERT_EQ(::chmod(dir.at("system").c_str(), 0555), 0);
  }
  HeldRun edit(dir, {"-EDIT"}, root);
  ASSERT_TRUE(edit.waitFor("> ")) << edit.out;
  EXPECT_FALSE(dir.exists("system/kartuvo.lck"));

  RunResult sort = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(sort.status, 1);
  EXPECT_EQ(sort.out, fatalReport("Permission denied", "0101:0002"));
  EXPECT_EQ(sort.err, "kartuvo: system/kartuvo.lck: another Kartuvo run is using this catalogue\n");
  EXPECT_EQ(dir.read("system/msx.dat"), kDatabase);

  edit.send("Beta\nRenamed\n");
  RunResult ended = edit.finish();
  EXPECT_EQ(ended.status, 0) << lf(ended.out);
  EXPECT_EQ(dir.read("system/msx.dat"), recordBytes(1, "Zeta") + recordBytes(2, "Renamed"));
  ::chmod(dir.at("system").c_str(), 0755);
}

}  // namespace
}  // namespace kartuvo::testing

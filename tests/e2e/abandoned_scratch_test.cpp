// The unfinished replacement that a killed run leaves beside the file it was
// replacing: the next run that holds the catalogue's lock removes it, and
// nothing else: not a live run's, not a name of the user's, not a folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files.h"
#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

// The id of a process that has ended.
long endedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(AbandonedReplacements, OnlyThoseOfEndedRunsGo) {
  InTempFolder here;
  const std::string dead = std::to_string(endedProcess());
  const std::string alive = std::to_string(::getpid());
  here.dir.write("list.txt." + dead + ".3.kartuvo-new", "half a listing");
  here.dir.write("list.txt." + alive + ".1.kartuvo-new", "a live run's");
  here.dir.write("notes." + dead + ".kartuvo-new", "not a replacement's name");
  here.dir.write(dead + ".1.kartuvo-new", "no target before the numbers");
  here.dir.write("list.txt." + dead + ".x.kartuvo-new", "not a counter");
  here.dir.makeFolder("game.rom." + dead + ".2.kartuvo-new");
  here.dir.write("list.txt", "the user's file\r\n");
  EXPECT_EQ(platform::removeAbandonedReplacements("."), 1u);
  auto files = here.dir.snapshot();
  EXPECT_EQ(files.count("list.txt." + dead + ".3.kartuvo-new"), 0u);
  EXPECT_EQ(files.size(), 6u);
  EXPECT_EQ(files["list.txt"], "the user's file\r\n");
}

// Whichever command runs next on the catalogue takes away what a killed
// -LIST and a killed -RENAME across file systems left in system/, in the
// catalogue folder and in know/.
TEST(AbandonedReplacements, TheNextRunRemovesThem) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("inbox");
  dir.makeFolder("know");
  const std::string dead = std::to_string(endedProcess());
  dir.write("system/temp.txt." + dead + ".1.kartuvo-new", " Volume in drive C");
  dir.write("list.txt." + dead + ".2.kartuvo-new", "half");
  dir.write("know/Game.rom." + dead + ".7.kartuvo-new", "half an image");
  RunResult run = runKartuvo(dir, {"-RENAME"});
  EXPECT_EQ(run.status, 0) << lf(run.out);
  EXPECT_FALSE(dir.exists("system/temp.txt." + dead + ".1.kartuvo-new"));
  EXPECT_FALSE(dir.exists("list.txt." + dead + ".2.kartuvo-new"));
  EXPECT_FALSE(dir.exists("know/Game.rom." + dead + ".7.kartuvo-new"));
  // Only -RENAME writes into know/, so only it looks there.
  dir.write("know/Game.rom." + dead + ".8.kartuvo-new", "half an image");
  run = runKartuvo(dir, {"-LIST"});
  EXPECT_EQ(run.status, 0) << lf(run.out);
  EXPECT_TRUE(dir.exists("know/Game.rom." + dead + ".8.kartuvo-new"));
}

// Which names in system/ the next run that takes the lock removes: only
// "<target>.<pid>.<counter>.kartuvo-new" with a target before the numbers
// and the pid of a process that has ended. A name that starts with the
// numbers is no replacement of this program's, whatever process it names.
TEST(AbandonedReplacements, TheNextRunRemovesOnlyNamesOfReplacementsOfEndedRuns) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string dead = std::to_string(endedProcess());
  const std::string alive = std::to_string(::getpid());
  struct Planted {
    std::string name;
    bool removed;
  };
  std::vector<Planted> planted = {
      {"msx.dat." + dead + ".1.kartuvo-new", true},
      {"msx.dat.999999999.1.kartuvo-new", true},  // past any process id: ended
      {"." + dead + ".1.kartuvo-new", false},
      {".999999999.1.kartuvo-new", false},
      {dead + ".1.kartuvo-new", false},
      {"msx.dat.abc.1.kartuvo-new", false},
      {"msx.dat." + dead + "x.1.kartuvo-new", false},
      {"msx.dat." + dead + ".kartuvo-new", false},
      {"msx.dat." + dead + ".1.kartuvo-old", false},
  };
  // A process of this system is none of the Windows build's under Wine.
  if (!windowsBuildUnderWine()) planted.push_back({"msx.dat." + alive + ".1.kartuvo-new", false});
  for (const Planted& p : planted) dir.write("system/" + p.name, "someone's " + p.name);
  RunResult run = runKartuvo(dir, {"-LIST"});
  EXPECT_EQ(run.status, 0) << lf(run.out);
  for (const Planted& p : planted) {
    EXPECT_EQ(dir.exists("system/" + p.name), !p.removed) << p.name;
    if (!p.removed) {
      EXPECT_EQ(dir.read("system/" + p.name), "someone's " + p.name);
    }
  }
}

}  // namespace
}  // namespace kartuvo::testing

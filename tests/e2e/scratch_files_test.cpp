// The files a run writes before it puts them into place (the replacements of
// list.txt, lang.dat and the scan's files, the sort's working copy, the copy
// of a move across file systems) are always new files of the run's own:
// symbolic links planted under their names, the old fixed ones and the ones
// the run would pick, lead nowhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kVictim = "outside\r\n";

struct PlantedLinks {
  TempDir outside;
  std::string victim = outside.at("victim.txt");
  RunOptions options = inboxOptions();
  PlantedLinks() { outside.write("victim.txt", kVictim); }
  // Links under the fixed replacement name of `target` and under the names
  // with this process's id and the given counters.
  void plant(const std::string& target, std::vector<int> counters) {
    options.linksAtStart.push_back({target + ".kartuvo-new", victim});
    for (int n : counters)
      options.linksAtStart.push_back({target + ".{pid}." + std::to_string(n) + ".kartuvo-new", victim});
  }
  void plantExactly(const std::string& name) { options.linksAtStart.push_back({name, victim}); }
};

TEST(ScratchFiles, ListAndLanguageNeverWriteThroughAPlantedLink) {
  const struct {
    const char* option;
    const char* target;
    std::string expected;
  } cases[] = {
      {"-LIST", "list.txt", "Beta\r\nAlpha\r\n"},
      {"-SPANISH", "system/lang.dat", "SPANISH\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", databaseBytes({"Beta", "Alpha"}));
    PlantedLinks links;
    links.plant(c.target, {1, 2, 3});
    RunResult run = runKartuvo(dir, {c.option}, links.options);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(dir.read(c.target), c.expected);
    EXPECT_FALSE(dir.isLink(c.target));
    EXPECT_EQ(links.outside.read("victim.txt"), kVictim);
    EXPECT_TRUE(dir.isLink(std::string(c.target) + ".kartuvo-new")) << "a planted link is left alone";
  }
}

TEST(ScratchFiles, SortNeverWritesThroughAPlantedWorkingCopy) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Beta", "Alpha"}));
  PlantedLinks links;
  links.plantExactly("system/msx.da0");
  RunResult run = runKartuvo(dir, {"-SHORT"}, links.options);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(dir.read("system/msx.dat"), recordBytes(2, "Alpha") + recordBytes(1, "Beta"));
  EXPECT_FALSE(dir.exists("system/msx.da0"));
  EXPECT_EQ(links.outside.read("victim.txt"), kVictim);
}

// A move across file systems copies the image beside its new name first; the
// scan's listing and image list are replaced the same way. The counter in a
// replacement's name goes on through the run (the listing takes 1 and 2, the
// image list 3 and 4, the move's copy 5 and 6), so a link waits under the
// first name each one tries.
TEST(ScratchFiles, MoveAcrossFileSystemsNeverWritesThroughAPlantedLink) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  std::string image = imageBytes(16384, 1);
  putImage(dir, "a.rom", image);
  dir.write("system/msx.dat", record(signatureOf(image), "Alpha"));
  PlantedLinks links;
  links.plant("system/temp.txt", {1});
  links.plant("system/roms.txt", {3});
  links.plant("know/Alpha.rom", {5});
  links.options.faulty = true;
  links.options.faults = "rename@know/Alpha.rom#1=EXDEV";
  RunResult run = runKartuvo(dir, {"-RENAME"}, links.options);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(dir.read("know/Alpha.rom"), image);
  EXPECT_FALSE(dir.isLink("know/Alpha.rom"));
  EXPECT_FALSE(dir.exists("inbox/a.rom"));
  EXPECT_EQ(dir.read("system/roms.txt"), imageList({"A"}));
  EXPECT_EQ(links.outside.read("victim.txt"), kVictim);
}

}  // namespace
}  // namespace kartuvo::testing

namespace kartuvo::testing {
namespace {

// A step that fails right after its scratch file was made (the look at the
// new file) takes the scratch file away with it: the run ends with the
// report, and nothing of it is left beside the file it was to replace.
TEST(ScratchFiles, AFailedOpeningLeavesNoScratchFile) {
  const struct {
    const char* command;
    const char* file;    // the file whose replacement fails
    const char* report;  // a listing not written is one not there to read
  } cases[] = {
      {"-LIST", "list.txt", "Device I/O error"},
      {"-ENGLISH", "system/lang.dat", "Device I/O error"},
      {"-ADD", "system/temp.txt", "File not found"},
      {"-RENAME", "system/roms.txt", "Device I/O error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", " + c.file);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    putImage(dir, "a.rom", imageBytes(16384, 1));
    dir.write("system/msx.dat", recordBytes(1, "Alpha"));
    dir.write(c.file, "old\r\n");
    RunOptions options = inboxOptions("\n");
    options.faulty = true;
    options.faults = std::string("fstat@") + c.file + ".=EIO";
    RunResult run = runKartuvo(dir, {c.command}, options);
    EXPECT_EQ(run.status, 1);
    const std::string report = std::string("\r\n") + c.report + " in module KARTUVO  at address ";
    EXPECT_NE(run.out.find(report), std::string::npos) << lf(run.out);
    EXPECT_EQ(run.err, "kartuvo: " + std::string(c.file) + ": Input/output error\n");
    if (std::string(c.file) != "system/temp.txt") {
      EXPECT_EQ(dir.read(c.file), "old\r\n");
    }
    EXPECT_TRUE(scratchFiles(dir).empty()) << ::testing::PrintToString(scratchFiles(dir));
  }
}

}  // namespace
}  // namespace kartuvo::testing

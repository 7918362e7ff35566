// Runs started the way a careless script or a limited account starts them:
// without standard descriptors, under a file size limit, with too little
// memory. The catalogue must come through each one whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

// Names long enough that a catalogue of `count` records lists to more than
// a few kilobytes, in an order the sort has to change.
std::vector<std::string> manyNames(int count) {
  std::vector<std::string> names;
  for (int i = count; i >= 1; --i) names.push_back("Game_number_" + std::to_string(i) + "_of_the_pile");
  return names;
}

std::string listText(const std::vector<std::string>& names) {
  std::string text;
  for (std::string name : names) {
    for (char& ch : name)
      if (ch == '_') ch = ' ';
    text += name + "\r\n";
  }
  return text;
}

// One unknown image in inbox/ of a catalogue of `records` records.
void addFixture(const TempDir& dir, int records) {
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes(manyNames(records)));
  putImage(dir, "game1.rom", imageBytes(16384, 1));
}

// ---- Standard descriptors the run was started without ----------------------

// Closed standard input reads as empty input: -ADD stops at its first prompt
// with "Input past end of file", exactly as with an empty pipe, and never
// reads a file of the catalogue as the user's answers.
TEST(ClosedStreams, AddWithoutStandardInputEndsAsWithEmptyInput) {
  TempDir closed, empty;
  addFixture(closed, 3);
  addFixture(empty, 3);
  RunOptions withoutInput = inboxOptions();
  withoutInput.closedStreams = {0};
  RunResult a = runKartuvo(closed, {"-ADD"}, withoutInput);
  RunResult b = runKartuvo(empty, {"-ADD"}, inboxOptions(""));
  EXPECT_EQ(b.status, 1);
  EXPECT_NE(b.out.find(fatalReport("Input past end of file", "0105:0001")), std::string::npos) << b.out;
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(closed.snapshot(), empty.snapshot());
  EXPECT_EQ(closed.read("system/msx.dat"), databaseBytes(manyNames(3)));
  EXPECT_EQ(closed.read("system/roms.txt"), imageList({"GAME1"}));
}

// Without standard output (or without any of the three) the console's bytes
// go nowhere; the catalogue is never opened under the console's number.
TEST(ClosedStreams, ListWithoutStandardOutputLeavesTheCatalogueWhole) {
  const std::vector<std::vector<int>> cases = {{1}, {0, 1, 2}, {1, 2}};
  for (const auto& streams : cases) {
    SCOPED_TRACE(::testing::PrintToString(streams));
    TempDir dir;
    dir.makeCatalogue(true);
    std::string database = databaseBytes(manyNames(40));
    dir.write("system/msx.dat", database);
    RunOptions options;
    options.closedStreams = streams;
    RunResult run = runKartuvo(dir, {"-LIST"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    std::map<std::string, std::string> expected = {{"list.txt", listText(manyNames(40))},
                                                   {"system/", ""},
                                                   {"system/lang.dat", "ENGLISH\r\n"},
                                                   {"system/msx.dat", database}};
    EXPECT_EQ(dir.snapshot(), expected);
  }
}

// ---- The file size limit (ulimit -f) ----------------------------------------

// A write past the limit fails like a full disk: the report, exit 1, and the
// files as a full disk leaves them, never a run killed halfway.
TEST(FileSizeLimit, AddLeavesNoHalfRecord) {
  TempDir dir;
  addFixture(dir, 18);
  std::string database = dir.read("system/msx.dat");
  RunOptions options = inboxOptions("A new game\n");
  // Room for 18 records and 32 bytes: the 19th does not fit.
  options.fileSizeLimit = 18 * 112 + 32;
  RunResult run = runKartuvo(dir, {"-ADD"}, options);
  EXPECT_EQ(run.status, 1);
  std::string report = fatalReport("Disk full", "0303:0005");
  ASSERT_GE(run.out.size(), report.size());
  EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report) << run.out;
  EXPECT_EQ(dir.read("system/msx.dat"), database);
  EXPECT_EQ(dir.read("system/roms.txt"), imageList({"GAME1"}));
}

TEST(FileSizeLimit, ListAndSortLeaveNoScratchFile) {
  const struct {
    const char* option;
    const char* site;
  } cases[] = {{"-LIST", "0202:0005"}, {"-SHORT", "0203:0008"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    dir.makeCatalogue(true);
    std::string database = databaseBytes(manyNames(100));
    dir.write("system/msx.dat", database);
    dir.write("list.txt", "Old list\r\n");
    RunOptions options;
    options.fileSizeLimit = 2000;
    RunResult run = runKartuvo(dir, {c.option}, options);
    EXPECT_EQ(run.status, 1);
    std::string report = fatalReport("Disk full", c.site);
    ASSERT_GE(run.out.size(), report.size());
    EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report) << run.out;
    std::map<std::string, std::string> expected = {{"list.txt", "Old list\r\n"},
                                                   {"system/", ""},
                                                   {"system/lang.dat", "ENGLISH\r\n"},
                                                   {"system/msx.dat", database}};
    EXPECT_EQ(dir.snapshot(), expected);
  }
}

}  // namespace
}  // namespace kartuvo::testing

// Runs started the way a careless script or a limited account starts them:
// without standard descriptors, under a file size limit, with too little
// memory. The catalogue must come through each one whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

// A move across file systems copies the image beside its new name first: a
// copy cut short by the limit is taken away and the image stays in inbox/.
TEST(FileSizeLimit, MoveAcrossFileSystemsLeavesTheImageWhereItWas) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  std::string image = imageBytes(16384, 1);
  putImage(dir, "a.rom", image);
  dir.write("system/msx.dat", record(signatureOf(image), "Alpha"));
  RunOptions options = inboxOptions();
  options.faulty = true;
  options.faults = "rename@know/Alpha.rom#1=EXDEV";
  options.fileSizeLimit = 8192;
  RunResult run = runKartuvo(dir, {"-RENAME"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("ROM A.rom could not be moved"), std::string::npos) << run.out;
  EXPECT_EQ(dir.read("inbox/a.rom"), image);
  EXPECT_FALSE(dir.exists("know/Alpha.rom"));
  EXPECT_TRUE(scratchFiles(dir).empty());
}

// ---- Too little memory -------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define KARTUVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARTUVO_ADDRESS_SANITIZER 1
#endif
#endif

// Too little memory for the program to start at all: from the first
// instruction on, a run either completes or ends with exit status 1 and the
// program's own word on standard error (the report where it can still be
// made, "kartuvo: out of memory" alone where it cannot), never with the
// runtime's abort. The limits go up from where the system cannot even load
// the program to where the run completes.
TEST(OutOfMemory, FromTheFirstInstructionOnEveryRunEndsInItsOwnWords) {
#ifdef KARTUVO_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#endif
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes(manyNames(3)));
  RunResult clean = runKartuvo(dir, {"-LIST"});
  ASSERT_EQ(clean.status, 0);
  unsigned ranOut = 0, completedInARow = 0;
  for (std::uint64_t kib = 2048; kib <= 65536 && completedInARow < 16; kib += 16) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    RunOptions options;
    options.memoryLimit = kib << 10;
    RunResult run = runKartuvo(dir, {"-LIST"}, options);
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << run.err;
    if (run.status == 127 && run.err.rfind("kartuvo", 0) != 0) {
      completedInARow = 0;  // the system could not load it: the program never ran
      continue;
    }
    if (run.status == 0) {
      ++completedInARow;
      EXPECT_EQ(run.out, clean.out);
      EXPECT_EQ(run.err, "");
      continue;
    }
    completedInARow = 0;
    ++ranOut;
    EXPECT_EQ(run.status, 1) << lf(run.out) << run.err;
    if (run.err != "kartuvo: out of memory\n") {
      EXPECT_EQ(run.err, "kartuvo: Cannot allocate memory\n");
      const std::string report = fatalReport("Out of memory", "0101:0001");
      EXPECT_TRUE(run.out.size() >= report.size() && run.out.compare(run.out.size() - report.size(), report.size(), report) == 0)
          << lf(run.out);
    }
    EXPECT_EQ(dir.read("system/msx.dat"), databaseBytes(manyNames(3)));
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(completedInARow, 16u) << "no limit up to 64 MiB lets the run complete";
  EXPECT_GT(ranOut, 0u) << "no limit was low enough for the program to run out of memory";
}

// A catalogue too big for the memory the run may have: the sort and the
// listing take it whole and cannot. The run ends with the report, exit 1, and
// the files as any other failure leaves them. The catalogue is a sparse file
// of 512 MiB (no disk space used), the run may have 256 MiB in all.
TEST(OutOfMemory, SortAndListOfAHugeCatalogueReportIt) {
#ifdef KARTUVO_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#endif
  constexpr std::uint64_t kHuge = std::uint64_t{512} << 20;
  const struct {
    const char* option;
    std::string screen;
  } cases[] = {
      {"-SHORT", "Shorting database ... "},
      {"-LIST", "Making ROMS database list\r\nMaking file LIST.TXT > "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("list.txt", "Old list\r\n");
    dir.write("system/msx.dat", "");
    ASSERT_EQ(::truncate(dir.at("system/msx.dat").c_str(), static_cast<off_t>(kHuge)), 0);
    struct stat before;
    ASSERT_EQ(::stat(dir.at("system/msx.dat").c_str(), &before), 0);
    RunOptions options;
    options.memoryLimit = std::uint64_t{256} << 20;
    RunResult run = runKartuvo(dir, {c.option}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.screen + fatalReport("Out of memory", "0101:0001"));
    EXPECT_EQ(run.err, "kartuvo: Cannot allocate memory\n");
    struct stat after;
    ASSERT_EQ(::stat(dir.at("system/msx.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(dir.read("list.txt"), "Old list\r\n");
    // Nothing else is left beside them (the names only: msx.dat is huge).
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path))
      names.push_back(std::filesystem::relative(entry.path(), dir.path).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"list.txt", "system", "system/lang.dat", "system/msx.dat"}));
  }
}

}  // namespace
}  // namespace kartuvo::testing

#include "failure.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/e2e.h"

namespace kartuvo {
namespace {

// The classic BASIC error numbers and their texts, for the errors no run
// reaches through a failure of the system. Those a failing file operation
// gives are checked in whole reports of real runs
// (Database.FailuresOfTheClosingCount, Diagnostics.EveryFailureNamesWhatFailed).
TEST(ErrorNumber, TextsOfTheErrorsNoFileOperationGives) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"},   {14, "Out of string space"}, {52, "Bad file name or number"},
      {54, "Bad file mode"},          {55, "File already open"},   {63, "Bad record number"},
      {71, "Disk not ready"},         {72, "Disk-media error"},    {1, "Unprintable error"},
      {99, "Unprintable error"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorText(static_cast<ErrorNumber>(c.number)), c.text) << c.number;
}

TEST(ErrorNumber, LocationCodeForm) {
  EXPECT_EQ(siteCode({0x0103, 0x0004}), "0103:0004");
  EXPECT_EQ(siteCode({0xABCD, 0x00EF}), "ABCD:00EF");
}

// The line that names what failed, and the second line that appears only
// where the current folder is no catalogue folder yet.
TEST(FailureCause, DiagnosticLines) {
  const std::string hint =
      "kartuvo: this folder is not a Kartuvo catalogue yet; start one with: kartuvo -ENGLISH (or -SPANISH)\n";
  const struct {
    const char* what;
    void (*setUp)(const testing::TempDir&);
    bool hinted;
  } cases[] = {
      {"empty folder", [](const testing::TempDir&) {}, true},
      {"a file named system", [](const testing::TempDir& dir) { dir.write("system", ""); }, true},
      {"system/ without lang.dat", [](const testing::TempDir& dir) { dir.makeFolder("system"); }, true},
      {"a catalogue folder", [](const testing::TempDir& dir) { dir.makeCatalogue(true); }, false},
      {"a catalogue folder from a FAT disk",
       [](const testing::TempDir& dir) {
         dir.makeFolder("SYSTEM");
         dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
       },
       false},
  };
  for (const auto& c : cases) {
    testing::InTempFolder here;
    c.setUp(here.dir);
    EXPECT_EQ(diagnosticLines(errnoCause(EIO, "list.txt")),
              "kartuvo: list.txt: Input/output error\n" + (c.hinted ? hint : ""))
        << c.what;
  }
}

TEST(FailureCause, SubjectsAsTheyAreOnDisk) {
  testing::InTempFolder here;
  here.dir.makeFolder("SYSTEM");
  here.dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
  here.dir.write("SYSTEM/MSX.DAT", "");
  EXPECT_EQ(fileCause("system/msx.dat", "x").subject, "SYSTEM/MSX.DAT");
  // A missing file keeps its own name in the folder found on disk.
  EXPECT_EQ(fileCause("system/msx.da0", "x").subject, "SYSTEM/msx.da0");
  EXPECT_EQ(errnoCause(EROFS, "system/msx.dat").detail, "Read-only file system");
  EXPECT_EQ(diagnosticLines({"", "the file is not open"}), "kartuvo: the file is not open\n");
  EXPECT_EQ(diagnosticLines({kStandardInput, kEndBeforeAnswer}),
            "kartuvo: standard input: end of input before an answer\n");
}

}  // namespace
}  // namespace kartuvo

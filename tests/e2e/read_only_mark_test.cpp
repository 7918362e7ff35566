// A file without any write permission bit carries the read-only mark: no
// user writes it, root included. Each run as root must go exactly as the same
// run of an ordinary user, who the system itself refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

// One row of the table at the end of the file. The test body runs each row twice, in two separate
// folders, so a row holds only constants and no state passes between runs.
struct ReadOnlyCase {
  const char* label;
  const char* file;  // made read-only (chmod 444)
  const char* command;
  // Each line answers one prompt: "zulu\nYankee\n" first picks the record Zulu, then gives its new
  // name. Empty for commands that fail without asking anything.
  const char* input;
  const char* report;  // the last line of the output
};

// GoogleTest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.label; }

class ReadOnlyMark : public ::testing::TestWithParam<ReadOnlyCase> {};

void makeFolder(const TempDir& dir, const std::string& database) {
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  // Seed 7 differs from seeds 1 and 2 of the database records, so -ADD meets an unknown image and
  // has a record to write.
  putImage(dir, "new.rom", imageBytes(16384, 7));
  dir.write("system/msx.dat", database);
  dir.write("list.txt", "Old list\r\n");
}

TEST_P(ReadOnlyMark, RootIsRefusedLikeAnyUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, and root to run as another user";
  const ReadOnlyCase& c = GetParam();
  // Zulu stands before Alpha so that -SHORT has an order to change.
  const std::string database = record(signatureOf(imageBytes(16384, 1)), "Zulu") +
                               record(signatureOf(imageBytes(16384, 2)), "Alpha");
  RunResult runs[2];
  std::map<std::string, std::string> before[2], after[2];
  // Index 0 is the run as root, index 1 the run as nobody.
  for (int asNobody = 0; asNobody < 2; ++asNobody) {
    TempDir dir;
    makeFolder(dir, database);
    // Must follow makeFolder, since the file has to exist, and precede the snapshot and the run.
    ASSERT_EQ(::chmod(dir.at(c.file).c_str(), 0444), 0);
    before[asNobody] = dir.snapshot();
    RunOptions options = inboxOptions(c.input);
    options.asNobody = asNobody == 1;
    runs[asNobody] = runKartuvo(dir, {c.command}, options);
    after[asNobody] = dir.snapshot();
    // Both working files are left out of both snapshots, so what a run does to them cannot fail
    // the comparisons; erasing an absent key does nothing.
    after[asNobody].erase("system/temp.txt");
    after[asNobody].erase("system/roms.txt");
    before[asNobody].erase("system/temp.txt");
    before[asNobody].erase("system/roms.txt");
  }
  EXPECT_EQ(runs[1].status, 1) << lf(runs[1].out);
  std::string report = std::string(c.report) + "\r\n";
  // Without this check a shorter output would make the unsigned subtraction below wrap and substr
  // throw.
  ASSERT_GE(runs[1].out.size(), report.size());
  EXPECT_EQ(runs[1].out.substr(runs[1].out.size() - report.size()), report) << lf(runs[1].out);
  EXPECT_EQ(after[1], before[1]);
  // Root: the same output, the same status, the same files.
  EXPECT_EQ(runs[0].out, runs[1].out);
  EXPECT_EQ(runs[0].status, runs[1].status);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[0], after[1]);
}

// The label becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnlyMark,
    ::testing::Values(
        ReadOnlyCase{"SortedDatabase", "system/msx.dat", "-SHORT", "",
                     "Path/File access error in module KARTUVO  at address 0203:0002"},
        ReadOnlyCase{"AddedRecord", "system/msx.dat", "-ADD", "Bravo\n",
                     "Path/File access error in module KARTUVO  at address 0303:0005"},
        ReadOnlyCase{"EditedName", "system/msx.dat", "-EDIT", "zulu\nYankee\n",
                     "Path/File access error in module KARTUVO  at address 0402:0006"},
        ReadOnlyCase{"List", "list.txt", "-LIST", "",
                     "Path/File access error in module KARTUVO  at address 0202:0002"},
        ReadOnlyCase{"Language", "system/lang.dat", "-SPANISH", "",
                     "Path/File access error in module KARTUVO  at address 0103:0001"}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kartuvo::testing

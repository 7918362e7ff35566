// system/hashes.txt on disk: a missing file, appends that cut a torn line
// first, a line taken back, a rewrite through a new file, and failures that
// leave no piece of a line behind.
#include "hash_file.h"
#include "fault_plan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/e2e.h"
#include "support/run_failure.h"

namespace kartuvo {
namespace {

using kartuvo::testing::reportOf;
using kartuvo::testing::scratchFiles;
using kartuvo::testing::TempDir;

HashLine lineFor(const char* name, std::uint64_t size) {
  HashLine line;
  line.hash = platform::hashBytes(name, std::char_traits<char>::length(name));
  line.hash.size = size;
  line.signature.fill(0x5A);
  line.nameField = toNameField(name);
  return line;
}

struct Folder {
  TempDir dir;
  Console screen;  // redirected: what a write not made tells goes to standard error
  HashFile file{screen};
  Folder() {
    dir.makeFolder("system");
    file.path = dir.at("system/hashes.txt");
  }
  std::string bytes() const { return dir.read("system/hashes.txt"); }
};

TEST(HashFile, MissingFileIsAnEmptyTableAndStaysMissing) {
  Folder f;
  loadHashFile(f.file);
  EXPECT_TRUE(f.file.table.lines.empty());
  closeHashFile(f.file);
  EXPECT_FALSE(f.dir.exists("system/hashes.txt"));
}

TEST(HashFile, LinesAreReadBackAsTheyWereAppended) {
  Folder f;
  appendHashLine(f.file, lineFor("Zanac", 1));
  appendHashLine(f.file, lineFor("Knightmare", 2));
  appendHashLine(f.file, lineFor("Zanac", 3));
  closeHashFile(f.file);
  EXPECT_EQ(f.bytes(), formatHashLine(lineFor("Zanac", 1)) + formatHashLine(lineFor("Knightmare", 2)) +
                           formatHashLine(lineFor("Zanac", 3)));
  HashFile again{f.screen};
  again.path = f.file.path;
  loadHashFile(again);
  ASSERT_EQ(again.table.lines.size(), 2u);
  EXPECT_EQ(findHashLine(again.table, lineFor("Zanac", 0).signature, toNameField("Zanac"))->hash.size, 3u);
}

// A run killed in the middle of an append leaves a piece of a line; the next
// run that appends cuts it away first, and only then writes.
TEST(HashFile, TornLastLineIsCutBeforeTheFirstAppend) {
  struct Case {
    const char* what;
    std::string before;
    std::string kept;
  } cases[] = {
      {"a piece after whole lines", formatHashLine(lineFor("A", 1)) + "0123abc",
       formatHashLine(lineFor("A", 1))},
      {"a line that lacks only its LF", formatHashLine(lineFor("A", 1)) + "x\r", formatHashLine(lineFor("A", 1))},
      {"nothing but a piece", std::string(5000, 'f'), ""},
      {"a piece longer than one look back", "\n" + std::string(9000, 'f'), "\n"},
      {"an LF-only line is whole", "old\n", "old\n"},
      {"a Ctrl-Z after the last line is a piece", formatHashLine(lineFor("A", 1)) + "\x1A",
       formatHashLine(lineFor("A", 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.dir.write("system/hashes.txt", c.before);
    loadHashFile(f.file);
    appendHashLine(f.file, lineFor("B", 2));
    appendHashLine(f.file, lineFor("C", 3));
    closeHashFile(f.file);
    EXPECT_EQ(f.bytes(), c.kept + formatHashLine(lineFor("B", 2)) + formatHashLine(lineFor("C", 3)));
  }
}

TEST(HashFile, TakenBackLineLeavesTheFileAndTheTableAsBefore) {
  Folder f;
  appendHashLine(f.file, lineFor("A", 1));
  const std::string before = f.bytes();
  // A new key goes out of the table again...
  AppendedHashLine added = appendHashLine(f.file, lineFor("B", 2));
  takeBackHashLine(f.file, added);
  EXPECT_EQ(f.bytes(), before);
  EXPECT_EQ(findHashLine(f.file.table, lineFor("B", 0).signature, toNameField("B")), nullptr);
  // ...and a key that had a line gets it back.
  AppendedHashLine replacing = appendHashLine(f.file, lineFor("A", 5));
  EXPECT_EQ(findHashLine(f.file.table, lineFor("A", 0).signature, toNameField("A"))->hash.size, 5u);
  takeBackHashLine(f.file, replacing);
  EXPECT_EQ(f.bytes(), before);
  EXPECT_EQ(findHashLine(f.file.table, lineFor("A", 0).signature, toNameField("A"))->hash.size, 1u);
  closeHashFile(f.file);
}

// The rewrite writes each record's line once, in the table's order, and
// drops what was no line, a torn line and the lines taken out.
TEST(HashFile, RewriteHoldsTheTableAlone) {
  Folder f;
  f.dir.write("system/hashes.txt", formatHashLine(lineFor("A", 1)) + "no line\r\n" + formatHashLine(lineFor("B", 2)) +
                                       formatHashLine(lineFor("C", 3)) + formatHashLine(lineFor("A", 4)) + "torn");
  loadHashFile(f.file);
  EXPECT_EQ(f.file.unreadable, 1u);
  ASSERT_TRUE(eraseHashLine(f.file.table, lineFor("B", 0).signature, toNameField("B")));
  rewriteHashFile(f.file);
  EXPECT_EQ(f.bytes(), formatHashLine(lineFor("A", 4)) + formatHashLine(lineFor("C", 3)));
  EXPECT_TRUE(scratchFiles(f.dir).empty());
  // Appends after a rewrite go to the new file.
  appendHashLine(f.file, lineFor("D", 5));
  closeHashFile(f.file);
  EXPECT_EQ(f.bytes(), formatHashLine(lineFor("A", 4)) + formatHashLine(lineFor("C", 3)) +
                           formatHashLine(lineFor("D", 5)));
}

// A rewrite never writes through a symbolic link in the file's place: the
// link is replaced and what it led to is left alone.
TEST(HashFile, RewriteReplacesALinkInsteadOfWritingThroughIt) {
  Folder f;
  f.dir.write("elsewhere.txt", "not ours\r\n");
  ASSERT_EQ(::symlink(f.dir.at("elsewhere.txt").c_str(), f.file.path.c_str()), 0);
  putHashLine(f.file.table, lineFor("A", 1));
  rewriteHashFile(f.file);
  EXPECT_EQ(f.dir.read("elsewhere.txt"), "not ours\r\n");
  EXPECT_EQ(f.bytes(), formatHashLine(lineFor("A", 1)));
  char target[16];
  EXPECT_EQ(::readlink(f.file.path.c_str(), target, sizeof target), -1);
}

TEST(HashFile, FailuresEndTheRunAndLeaveNoPieceOfALine) {
  struct Case {
    const char* what;
    const char* faults;
    bool rewrite;
    const char* report;
  } cases[] = {
      {"a full disk at the append", "write@hashes.txt=ENOSPC", false,
       "Disk full in module KARTUVO  at address 0310:0006\r\n"},
      {"an I/O error reading the file", "read@hashes.txt=EIO", false,
       "Device I/O error in module KARTUVO  at address 0310:0002\r\n"},
      {"a full disk writing the new file", "write@hashes.txt=ENOSPC", true,
       "Disk full in module KARTUVO  at address 0310:000B\r\n"},
      {"the new file cannot be put in place", "rename@hashes.txt=EIO", true,
       "Device I/O error in module KARTUVO  at address 0310:000C\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    const std::string before = formatHashLine(lineFor("A", 1));
    f.dir.write("system/hashes.txt", before);
    std::vector<platform::FaultRule> rules;
    ASSERT_TRUE(platform::parseFaultPlan(c.faults, rules));
    platform::setFaultPlan(rules);
    std::string report = reportOf([&] {
      loadHashFile(f.file);
      if (c.rewrite) {
        putHashLine(f.file.table, lineFor("B", 2));
        rewriteHashFile(f.file);
      } else {
        appendHashLine(f.file, lineFor("B", 2));
      }
    });
    platform::setFaultPlan({});
    closeHashFile(f.file);
    EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.report);
    EXPECT_EQ(f.bytes(), before);
    EXPECT_TRUE(scratchFiles(f.dir).empty());
  }
}

// A file with the read-only mark is not replaced by a rewrite.
TEST(HashFile, ReadOnlyFileIsNotRewritten) {
  Folder f;
  const std::string before = formatHashLine(lineFor("A", 1));
  f.dir.write("system/hashes.txt", before);
  ASSERT_EQ(::chmod(f.file.path.c_str(), 0444), 0);
  loadHashFile(f.file);
  putHashLine(f.file.table, lineFor("B", 2));
  std::string report = reportOf([&] { rewriteHashFile(f.file); });
  EXPECT_EQ(report.substr(0, report.find('\n') + 1),
            "Path/File access error in module KARTUVO  at address 0310:000A\r\n");
  EXPECT_EQ(f.bytes(), before);
  EXPECT_TRUE(scratchFiles(f.dir).empty());
}

}  // namespace
}  // namespace kartuvo

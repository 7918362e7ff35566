// The scan's two files, the INBOX listing system/temp.txt and the image list
// system/roms.txt, when they cannot be written: the run never goes on with
// what the previous run left in them.
#include <gtest/gtest.h>

#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kImageA = imageBytes(16384, 1);
const std::string kImageB = imageBytes(16384, 2);

// A catalogue that knows today's two images, and the scan files of an
// earlier run that saw two other images.
struct EarlierScan {
  TempDir dir;
  std::string database = record(signatureOf(kImageA), "Alpha") + record(signatureOf(kImageB), "Bravo");
  std::string oldListing = listingText({{"OLD1", "old1.rom", 16384}, {"OLD2", "old2.rom", 16384}});
  std::string oldImages = imageList({"OLD1", "OLD2"});
  EarlierScan() {
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    putImage(dir, "a.rom", kImageA);
    putImage(dir, "b.rom", kImageB);
    dir.write("system/msx.dat", database);
    dir.write("system/temp.txt", oldListing);
    dir.write("system/roms.txt", oldImages);
  }
};

const std::string kScanStart = crlf("Opening database ...\nROMS on database: 2 \nScanning INBOX folder ...\n");

// Standard error names the listing and why it could not be written, not the
// missing file that the report's text tells of.
TEST(ScanFiles, AListingThatCannotBeWrittenLeavesNoOldListingToRead) {
  const struct {
    const char* fault;
    const char* detail;
  } faults[] = {{"write@temp.txt=ENOSPC", "No space left on device"},
                {"write@temp.txt=EIO", "Input/output error"},
                {"open:w@temp.txt=EDQUOT", "Disk quota exceeded"},
                {"sync@temp.txt=ENOSPC", "No space left on device"},
                {"close@temp.txt=EIO", "Input/output error"},
                {"rename@temp.txt=ENOSPC", "No space left on device"}};
  for (const char* command : {"-RENAME", "-ADD"}) {
    for (const auto& fault : faults) {
      // Windows has no EDQUOT, so the plan of its faulty twin cannot name it.
      if (windowsBuildUnderWine() && std::string(fault.fault).find("EDQUOT") != std::string::npos) continue;
      EarlierScan c;
      RunOptions options = inboxOptions("Name\n");
      options.faulty = true;
      options.faults = fault.fault;
      RunResult run = runKartuvo(c.dir, {command}, options);
      SCOPED_TRACE(std::string(command) + " with " + fault.fault);
      EXPECT_EQ(run.out, kScanStart + fatalReport("File not found", "0301:0004"));
      EXPECT_EQ(run.err, diagnosticLine("system/temp.txt", fault.detail));
      EXPECT_EQ(run.status, 1);
      std::map<std::string, std::string> expected = {
          {"inbox/", ""}, {"inbox/a.rom", kImageA}, {"inbox/b.rom", kImageB}, {"know/", ""},
          {"system/", ""}, {"system/lang.dat", "ENGLISH\r\n"}, {"system/msx.dat", c.database},
          {"system/roms.txt", c.oldImages}};
      EXPECT_EQ(c.dir.snapshot(), expected);
    }
  }
}

// A read-only listing is the program's own scratch file too: it is made
// anew, never read back as today's.
TEST(ScanFiles, AReadOnlyOldListingIsReplacedNotReadBack) {
  EarlierScan c;
  ASSERT_EQ(::chmod(c.dir.at("system/temp.txt").c_str(), 0444), 0);
  RunResult run = runKartuvo(c.dir, {"-RENAME"}, inboxOptions());
  EXPECT_EQ(run.status, 0) << lf(run.out);
  EXPECT_EQ(c.dir.read("system/temp.txt"),
            listingText({{"A", "a.rom", 16384}, {"B", "b.rom", 16384}}));
  EXPECT_EQ(c.dir.read("know/Alpha.rom"), kImageA);
  EXPECT_EQ(c.dir.read("know/Bravo.rom"), kImageB);
}

// The image list is written by the scan itself, which checks every step: a
// failure ends the run there, before anything reads the list. The old list
// stays whole (it is replaced only when complete) and is never used: every
// run writes it afresh before reading it.
TEST(ScanFiles, AnImageListThatCannotBeWrittenEndsTheRunBeforeItIsRead) {
  const struct {
    const char* fault;
    const char* report;
  } cases[] = {
      {"write@roms.txt=ENOSPC", "Disk full"},
      {"open:w@roms.txt.=ENOSPC", "Disk full"},
      {"sync@roms.txt=EIO", "Device I/O error"},
      {"rename@roms.txt=ENOSPC", "Disk full"},
  };
  for (const auto& f : cases) {
    EarlierScan c;
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = f.fault;
    RunResult run = runKartuvo(c.dir, {"-RENAME"}, options);
    SCOPED_TRACE(f.fault);
    EXPECT_EQ(run.status, 1);
    std::string tail = std::string(f.report) + " in module KARTUVO  at address 0301:";
    EXPECT_NE(run.out.find(tail), std::string::npos) << lf(run.out);
    EXPECT_EQ(c.dir.read("system/roms.txt"), c.oldImages);
    EXPECT_EQ(c.dir.read("inbox/a.rom"), kImageA);
    EXPECT_EQ(c.dir.read("inbox/b.rom"), kImageB);
    EXPECT_FALSE(c.dir.exists("knowroms.txt"));
    EXPECT_FALSE(c.dir.exists("know/Alpha.rom"));
  }
}

}  // namespace
}  // namespace kartuvo::testing

// Folders read by the INBOX scan: a read that breaks off in the middle of
// inbox/ is a failure, never the end of the folder; something other than a
// folder in the place of inbox/ is no inbox, and standard error says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const char* const kScanStart = "Opening database ...\nROMS on database: 1 \nScanning INBOX folder ...\n";

// Three images, one of them known: an I/O error after the first entry of
// inbox/ came back stops -ADD and -RENAME before either judges an image.
TEST(FolderReads, AnInboxThatBreaksOffWhileListedIsAFailure) {
  for (const char* option : {"-ADD", "-RENAME"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    const std::string known = imageBytes(16384, 1);
    putImage(dir, "a.rom", known);
    putImage(dir, "b.rom", imageBytes(16384, 2));
    putImage(dir, "c.rom", imageBytes(16384, 3));
    const std::string database = record(signatureOf(known), "Alpha");
    dir.write("system/msx.dat", database);
    dir.write("system/temp.txt", "old listing\r\n");
    auto before = dir.snapshot();
    RunOptions options = inboxOptions("Name\nName2\n");
    options.faulty = true;
    options.faults = "readdir@inbox#2=EIO";
    RunResult run = runKartuvo(dir, {option}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, crlf(kScanStart) + fatalReport("Path/File access error", "0301:000B"));
    EXPECT_EQ(run.err, "kartuvo: inbox: Input/output error\n");
    // Nothing was judged, listed, logged or moved.
    EXPECT_EQ(dir.snapshot(), before);
  }
}

enum class InboxPlace { Missing, File, LinkToFile, DanglingLink };

struct InboxCase {
  const char* label;
  InboxPlace place;
  const char* err;
};

const InboxCase kInboxCases[] = {
    {"missing", InboxPlace::Missing, ""},
    {"a file", InboxPlace::File, "kartuvo: inbox: is not a folder\n"},
    {"a link to a file", InboxPlace::LinkToFile, "kartuvo: inbox: is not a folder\n"},
    {"a link that leads nowhere", InboxPlace::DanglingLink, "kartuvo: inbox: is not a folder\n"},
};

// Whatever stands in the place of inbox/, the run is that of a missing
// inbox (no image, exit status 0); only standard error tells the cases apart.
TEST(FolderReads, SomethingOtherThanAFolderInThePlaceOfTheInbox) {
  for (const InboxCase& c : kInboxCases) {
    for (const char* option : {"-ADD", "-RENAME"}) {
      SCOPED_TRACE(std::string(c.label) + ", " + option);
      TempDir dir;
      dir.makeCatalogue(true);
      dir.write("elsewhere.rom", "not a folder");
      switch (c.place) {
        case InboxPlace::Missing: break;
        case InboxPlace::File: dir.write("inbox", "not a folder"); break;
        case InboxPlace::LinkToFile: ASSERT_EQ(::symlink("elsewhere.rom", dir.at("inbox").c_str()), 0); break;
        case InboxPlace::DanglingLink: ASSERT_EQ(::symlink("nowhere", dir.at("inbox").c_str()), 0); break;
      }
      RunResult run = runKartuvo(dir, {option}, inboxOptions());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 0) + "Not found any valid ROM on INBOX folder\n" +
                              closingSummary(true, 0)));
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(dir.read("system/temp.txt"),
                " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n File not found\r\n");
      EXPECT_EQ(dir.read("elsewhere.rom"), "not a folder");
      if (c.place == InboxPlace::File) {
        EXPECT_EQ(dir.read("inbox"), "not a folder");
      }
      EXPECT_FALSE(dir.exists("knowroms.txt"));
    }
  }
}

}  // namespace
}  // namespace kartuvo::testing

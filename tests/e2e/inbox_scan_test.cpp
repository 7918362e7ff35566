// The INBOX scan that -ADD and -RENAME share: its screen, the listing and
// the image list it leaves in system/, and the end when there is no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

std::string noImage(bool english) {
  return english ? "Not found any valid ROM on INBOX folder\n"
                 : "No hay ninguna ROM valida en el directorio INBOX\n";
}

TEST(InboxScan, NoImageEndsTheCommandAfterTheScan) {
  const std::string emptyListing =
      " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n        0 file(s)              0 bytes\r\n";
  const std::string missingFolderListing =
      " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n File not found\r\n";
  const struct {
    const char* option;
    bool english;
    bool inboxFolder;
  } cases[] = {
      {"-ADD", true, true},     {"-RENAME", true, true},  {"-add", false, true},
      {"-rename", false, true}, {"-RENAME", true, false}, {"-ADD", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + (c.english ? " English" : " Spanish") +
                 (c.inboxFolder ? "" : " no inbox"));
    TempDir dir;
    dir.makeCatalogue(c.english);
    // Two records and a partial third: the count shows the whole ones.
    std::string database = record(std::string(64, 'a'), "One") + record(std::string(64, 'b'), "Two") + "xyz";
    dir.write("system/msx.dat", database);
    if (c.inboxFolder) {
      dir.makeFolder("inbox/sub.rom");
      dir.write("inbox/readme.txt", "not an image");
      dir.write("inbox/.hidden.rom", "hidden");
    }
    dir.write("system/roms.txt", "OLDNAME \r\n");
    RunResult run = runKartuvo(dir, {c.option}, inboxOptions());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf(scanScreen(c.english, 2, 0) + noImage(c.english) + closingSummary(c.english, 2)));
    auto expected =
        catalogueFiles(c.english, database, c.inboxFolder ? emptyListing : missingFolderListing, "");
    if (c.inboxFolder) {
      expected["inbox/"] = "";
      expected["inbox/sub.rom/"] = "";
      expected["inbox/readme.txt"] = "not an image";
      expected["inbox/.hidden.rom"] = "hidden";
    }
    // -RENAME makes the folder it files the images in, images or none.
    const std::string option = c.option;
    if (option == "-RENAME" || option == "-rename") expected["know/"] = "";
    // No rename log is started and nothing is moved when there is no image.
    EXPECT_EQ(dir.snapshot(), expected);
    EXPECT_EQ(run.err, "");
  }
}

// An inbox/ that is there but cannot be read shows no image, as a DOS
// listing of it would; the run must not pass for a success, and standard
// error says which folder could not be read and why.
TEST(InboxScan, AnInboxThatCannotBeReadIsNoSuccess) {
  for (const char* option : {"-ADD", "-RENAME"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("inbox");
    dir.write("inbox/game1.rom", "an image");
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = "list@inbox=EIO";
    RunResult run = runKartuvo(dir, {option}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 0) + noImage(true) + closingSummary(true, 0)));
    EXPECT_EQ(run.err, "kartuvo: inbox: Input/output error\n");
    EXPECT_EQ(dir.read("system/temp.txt"),
              " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n File not found\r\n");
    EXPECT_EQ(dir.read("inbox/game1.rom"), "an image");
    EXPECT_FALSE(dir.exists("knowroms.txt"));
  }
}

TEST(InboxScan, MissingDatabaseIsCreatedEmpty) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("inbox");
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions());
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 0) + noImage(true) + closingSummary(true, 0)));
  EXPECT_TRUE(dir.exists("system/msx.dat"));
  EXPECT_EQ(dir.read("system/msx.dat"), "");
}

// The image list holds the first 8 columns of each file line of the listing:
// the short base name filled with blanks. Images with long names, names in
// lower case and names that differ only in case get their short names.
TEST(InboxScan, ImageListHoldsTheShortNamesInListingOrder) {
  TempDir dir;
  dir.makeCatalogue(true);
  putImage(dir, "game1.rom", imageBytes(10, 1));
  putImage(dir, "abcdefgh.rom", imageBytes(20, 2));
  putImage(dir, "Game Name Long.rom", imageBytes(30, 3));
  putImage(dir, "ABC.ROM", imageBytes(40, 4));
  putImage(dir, "abc.rom", imageBytes(50, 5));
  dir.write("system/roms.txt", "OLD1    \r\nOLD2    \r\nOLD3    \r\nOLD4    \r\nOLD5    \r\nOLD6    \r\n");
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("\n\n\n\n\n"));
  EXPECT_EQ(run.status, 0);
  // The dialogue names an image with an alias by its real base name.
  std::string asked;
  for (const char* name : {"ABC", "Game Name Long", "abc", "ABCDEFGH", "GAME1"})
    asked += std::string("The ROM ") + name +
             " is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 5) + asked + "\nJob done\n" + closingSummary(true, 0)));
  EXPECT_EQ(dir.read("system/roms.txt"), imageList({"ABC", "GAMENA~1", "ABC~1", "ABCDEFGH", "GAME1"}));
  EXPECT_EQ(dir.read("system/temp.txt"), listingText({{"ABC", "ABC.ROM", 40},
                                                      {"GAMENA~1", "Game Name Long.rom", 30},
                                                      {"ABC~1", "abc.rom", 50},
                                                      {"ABCDEFGH", "abcdefgh.rom", 20},
                                                      {"GAME1", "game1.rom", 10}}));
}

// Dots go on the line under the 80-column rule: " Ok" follows the last dot
// while it fits in the row, and starts the next row when it does not.
TEST(InboxScan, ProgressDotsFollowTheRowRule) {
  for (unsigned count : {77u, 78u, 79u, 80u, 81u, 160u, 161u}) {
    SCOPED_TRACE(count);
    TempDir dir;
    dir.makeCatalogue(true);
    for (unsigned i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "r%03u.rom", i);
      putImage(dir, name, "");
    }
    RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("!q\n"));
    // Full rows of 80 dots; the last row holds the rest.
    std::string dots;
    for (unsigned done = 0; done < count; done += 80) {
      if (done > 0) dots += "\n";
      dots += std::string(std::min(80u, count - done), '.');
    }
    unsigned lastRow = (count - 1) % 80 + 1;
    std::string ok = lastRow + 3 <= 80 ? " Ok\n" : "\n Ok\n";
    EXPECT_EQ(run.out, crlf("Opening database ...\nROMS on database: 0 \nScanning INBOX folder ...\n"
                            "Making database with ROMS to analitze\n" +
                            dots + ok + "Found " + std::to_string(count) +
                            " ROMS\nThe ROM R000 is not found in database\n"
                            "Type a new name or press ENTER to skip\nROM name? \n\nJob done\n" +
                            closingSummary(true, 0)));
  }
}

}  // namespace
}  // namespace kartuvo::testing

// -LIST: the screen with its dots, list.txt in display form, the rewrite of
// an older list, and the failures that must leave the old list whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

std::string englishScreen(const std::string& dots) {
  return crlf("Making ROMS database list\nMaking file LIST.TXT > " + dots + " Ok\n");
}

TEST(Listing, EmptyDatabaseWritesAnEmptyListInBothLanguages) {
  const struct {
    bool english;
    bool databaseExists;
    std::string screen;
  } cases[] = {
      {true, true, englishScreen("") + closingSummary("ROMS on database: 0 ")},
      {true, false, englishScreen("") + closingSummary("ROMS on database: 0 ")},
      {false, true,
       crlf("Listado de ROMS en la base de datos\nCreando fichero LIST.TXT >  Ok\n") +
           closingSummary("ROMS en la base de datos: 0 ")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(c.english);
    if (c.databaseExists) dir.write("system/msx.dat", "");
    dir.write("list.txt", "Old line\r\n");
    RunResult run = runKartuvo(dir, {"-LIST"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.screen);
    std::map<std::string, std::string> expected = {
        {"list.txt", ""},
        {"system/", ""}, {"system/lang.dat", c.english ? "ENGLISH\r\n" : "SPANISH\r\n"},
        {"system/msx.dat", ""}};
    EXPECT_EQ(dir.snapshot(), expected);
  }
}

TEST(Listing, WritesEachNameInDisplayFormInDatabaseOrder) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string exactly48(48, 'W');
  std::string db = databaseBytes({
      "My_Game~Demo~",
      "Game~Demo",          // a "~" left open
      "~Demo~Game",         // the toggle starts afresh: " (" again
      "",                   // blanks only
      "   Lead  In   ",     // outer blanks go, inner blanks stay
      "A~B~C~D",
      "A\xA4o__Two",        // code page 437 bytes pass unchanged
      "Twin",
      "Twin",
      exactly48,
  });
  db += std::string(76, 'x');  // a trailing partial record is never listed
  dir.write("system/msx.dat", db);
  RunResult run = runKartuvo(dir, {"-list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, englishScreen("..........") + closingSummary("ROMS on database: 10 "));
  EXPECT_EQ(dir.read("list.txt"),
            crlf("My Game (Demo)\n"
                 "Game (Demo\n"
                 " (Demo)Game\n"
                 "\n"
                 "Lead  In\n"
                 "A (B)C (D\n"
                 "A\xA4o  Two\n"
                 "Twin\n"
                 "Twin\n" +
                 exactly48 + "\n"));
  EXPECT_EQ(dir.read("system/msx.dat"), db);
}

TEST(Listing, ReplacesALongerOldListAndGivesTheSameFileTwice) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string db = databaseBytes({"Alpha", "Beta"});
  dir.write("system/msx.dat", db);
  std::string old;
  for (int i = 0; i < 200; ++i) old += "An older and much longer line " + std::to_string(i) + "\r\n";
  dir.write("list.txt", old);
  const std::map<std::string, std::string> expected = {{"list.txt", "Alpha\r\nBeta\r\n"},
                                                       {"system/", ""}, {"system/lang.dat", "ENGLISH\r\n"},
                                                       {"system/msx.dat", db}};
  for (int pass = 0; pass < 2; ++pass) {
    RunResult run = runKartuvo(dir, {"-LIST"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, englishScreen("..") + closingSummary("ROMS on database: 2 "));
    EXPECT_EQ(dir.snapshot(), expected) << "pass " << pass;
  }
}

// The dots are printed items like any other: one that does not fit in the
// rest of the row starts the next one, and so does " Ok".
TEST(Listing, DotsWrapAtTheEndOfTheRow) {
  const struct {
    bool english;
    int records;
    std::string dotsAndOk;
  } cases[] = {
      // "Making file LIST.TXT > " takes 23 columns, leaving 57 for dots.
      {true, 57, std::string(57, '.') + "\n Ok"},
      {true, 100, std::string(57, '.') + "\n" + std::string(43, '.') + " Ok"},
      {true, 137, std::string(57, '.') + "\n" + std::string(80, '.') + "\n Ok"},
      // "Creando fichero LIST.TXT > " takes 27, leaving 53; " Ok" fits in
      // the last three columns.
      {false, 53, std::string(53, '.') + "\n Ok"},
      {false, 130, std::string(53, '.') + "\n" + std::string(77, '.') + " Ok"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(c.english);
    std::vector<std::string> names;
    std::string list;
    for (int i = 0; i < c.records; ++i) {
      names.push_back("Game_" + std::to_string(i));
      list += "Game " + std::to_string(i) + "\r\n";
    }
    dir.write("system/msx.dat", databaseBytes(names));
    RunResult run = runKartuvo(dir, {"-LIST"});
    EXPECT_EQ(run.status, 0);
    const std::string head = c.english ? "Making ROMS database list\nMaking file LIST.TXT > "
                                       : "Listado de ROMS en la base de datos\nCreando fichero LIST.TXT > ";
    const std::string countLabel = c.english ? "ROMS on database: " : "ROMS en la base de datos: ";
    EXPECT_EQ(run.out, crlf(head + c.dotsAndOk + "\n") +
                           closingSummary(countLabel + std::to_string(c.records) + " "))
        << c.records;
    EXPECT_EQ(dir.read("list.txt"), list);
  }
}

// A list that cannot be written ends the run with the report and leaves the
// old list.txt as it was, with no half-written file beside it.
TEST(Listing, ListThatCannotBeWrittenLeavesTheOldListWhole) {
  const struct {
    const char* faults;
    int records;
    std::string screen;
  } cases[] = {
      // A short list is written when it is closed.
      {"write@list.txt=ENOSPC", 3,
       crlf("Making ROMS database list\nMaking file LIST.TXT > ...") +
           fatalReport("Disk full", "0202:0005")},
      // A long one while its lines are written.
      {"write@list.txt=EIO", 2000, ""},
      // A read-only list.txt refuses the opening itself, before any dot.
      {"open:w@list.txt=EACCES", 3,
       crlf("Making ROMS database list\nMaking file LIST.TXT > ") +
           fatalReport("Path/File access error", "0202:0002")},
      {"rename@list.txt=EIO", 3,
       crlf("Making ROMS database list\nMaking file LIST.TXT > ...") +
           fatalReport("Device I/O error", "0202:0005")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(true);
    std::vector<std::string> names;
    for (int i = 0; i < c.records; ++i) names.push_back("A_Rather_Long_Catalogue_Name_" + std::to_string(i));
    std::string db = databaseBytes(names);
    dir.write("system/msx.dat", db);
    const std::string old = "Old list line one\r\nOld list line two\r\n";
    dir.write("list.txt", old);
    RunOptions options;
    options.faulty = true;
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-LIST"}, options);
    EXPECT_EQ(run.status, 1) << c.faults;
    if (!c.screen.empty()) {
      EXPECT_EQ(run.out, c.screen) << c.faults;
    } else {
      // The lines of 2000 records fill the write buffer before the end.
      EXPECT_NE(run.out.find(fatalReport("Device I/O error", "0202:0004")), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("Ok"), std::string::npos);
    }
    std::map<std::string, std::string> expected = {
        {"list.txt", old}, {"system/", ""}, {"system/lang.dat", "ENGLISH\r\n"}, {"system/msx.dat", db}};
    EXPECT_EQ(dir.snapshot(), expected) << c.faults;
  }
}

// A database that can only be read is listed as usual.
TEST(Listing, ReadOnlyDatabaseIsListed) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string db = databaseBytes({"Alpha", "My_Game~Demo~"});
  dir.write("system/msx.dat", db);
  RunOptions options;
  options.faulty = true;
  options.faults = "open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES";
  RunResult run = runKartuvo(dir, {"-LIST"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, englishScreen("..") + closingSummary("ROMS on database: 2 "));
  EXPECT_EQ(dir.read("list.txt"), "Alpha\r\nMy Game (Demo)\r\n");
  EXPECT_EQ(dir.read("system/msx.dat"), db);
}

// At a terminal the file name is bright white and the rest normal grey.
TEST(Listing, FileNameIsHighlightedAtATerminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Alpha"}));
  PtySession session(dir, {"-LIST"});
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_NE(session.screen.find("Making file \x1b[97mLIST.TXT\x1b[0m > . Ok"), std::string::npos)
      << session.screen;
  EXPECT_EQ(dir.read("list.txt"), "Alpha\r\n");
}

}  // namespace
}  // namespace kartuvo::testing

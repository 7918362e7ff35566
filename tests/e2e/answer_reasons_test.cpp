// Answers that say why: a refused answer keeps the bytes of standard output
// and gets its reason on standard error; piped answers that no prompt read
// are counted at the end; -ADD finds a database it cannot write before it
// asks for the first name.
#include <gtest/gtest.h>

#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kNotice = "The ROM A is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
const std::string kDuplicate =
    "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n";
const std::string kRedo = "\nRedo from start\nROM name? \n";

struct AddRun {
  RunResult run;
  std::string database;
};

// One unknown image a.rom beside the known records `names`.
AddRun addRun(const std::vector<std::string>& names, const std::string& input, const std::string& faults = "") {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string database;
  for (std::size_t i = 0; i < names.size(); ++i) database += record(signatureOf(imageBytes(16384, 100 + static_cast<unsigned>(i))), names[i]);
  dir.write("system/msx.dat", database);
  putImage(dir, "a.rom", imageBytes(16384, 1));
  RunOptions options = inboxOptions(input);
  options.faulty = !faults.empty();
  options.faults = faults;
  return {runKartuvo(dir, {"-ADD"}, options), dir.read("system/msx.dat")};
}

TEST(AnswerReasons, ARefusedAnswerSaysWhyOnStandardError) {
  const struct {
    std::vector<std::string> names;
    std::string answers;
    std::string screen;  // after the first notice, before the closing lines
    std::string err;
  } cases[] = {
      {{}, std::string(53, 'x') + "\r\nGame\r\n", kNotice,
       "kartuvo: a name holds at most 48 bytes (this one has 53)\n"},
      {{"Knightmare"}, "knightmare\r\nGame\r\n", kDuplicate + kNotice,
       "kartuvo: \"Knightmare\" is already in the catalogue\n"},
      // The name held is shown as its record stores it, in UTF-8.
      {{"A\xA4o_Nuevo"}, "A\xA4o Nuevo\r\nGame\r\n", kDuplicate + kNotice,
       "kartuvo: \"A\xC3\xB1o_Nuevo\" is already in the catalogue\n"},
      {{}, "Game, Two\r\nGame\r\n", kRedo,
       "kartuvo: a comma ends an answer; put the name in double quotes to keep it\n"},
      {{}, "\"Game\" Two\r\nGame\r\n", kRedo,
       "kartuvo: an answer in double quotes ends at its closing quote; nothing may follow it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    AddRun add = addRun(c.names, c.answers);
    EXPECT_EQ(add.run.status, 0);
    unsigned records = static_cast<unsigned>(c.names.size()) + 1;
    EXPECT_EQ(add.run.out, crlf(scanScreen(true, records - 1, 1) + kNotice + c.screen + "\nJob done\n" +
                                    closingSummary(true, records)));
    EXPECT_EQ(add.run.err, c.err);
    EXPECT_EQ(add.database.substr(add.database.size() - 112),
              record(signatureOf(imageBytes(16384, 1)), "Game"));
  }
}

TEST(AnswerReasons, PipedAnswersLeftOverAreCounted) {
  std::string many = "Game\r\n";
  for (int i = 0; i < 70000; ++i) many += "x\n";
  const struct {
    const char* what;
    std::string command;
    std::string input;
    std::string err;
  } cases[] = {
      {"every answer used", "-ADD", "Game\r\n", ""},
      {"two left", "-ADD", "Game\r\nOne\r\nTwo\n", "kartuvo: 2 answer lines were not used\n"},
      {"an empty line and a last line without its end", "-ADD", "Game\r\n\r\nlast",
       "kartuvo: 2 answer lines were not used\n"},
      {"one left", "-ADD", "Game\r\n\r\n", "kartuvo: 1 answer line was not used\n"},
      // Only the first 64 KiB of what is left are looked at.
      {"more than 64 KiB left", "-ADD", many, "kartuvo: at least 32768 answer lines were not used\n"},
      {"-EDIT", "-EDIT", "!q\r\nAlpha\r\n", "kartuvo: 1 answer line was not used\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.makeCatalogue(true);
    putImage(dir, "a.rom", imageBytes(16384, 1));
    dir.write("system/msx.dat", "");
    RunResult run = runKartuvo(dir, {c.command}, inboxOptions(c.input));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

// -ADD and a database that can only be read: the run stops before the first
// name is asked, with the report and the line the append would give; a run
// that has nothing to ask goes on.
TEST(AnswerReasons, AReadOnlyDatabaseStopsAddBeforeItAsks) {
  const char* readOnly = "open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES";
  AddRun add = addRun({"Other"}, "Game\r\n", readOnly);
  EXPECT_EQ(add.run.status, 1);
  EXPECT_EQ(add.run.out, crlf(scanScreen(true, 1, 1)) + fatalReport("Path/File access error", "0303:0005"));
  EXPECT_EQ(add.run.err, diagnosticLine("system/msx.dat", "Permission denied"));
  EXPECT_EQ(add.database, record(signatureOf(imageBytes(16384, 100)), "Other"));

  TempDir dir;
  dir.makeCatalogue(true);
  std::string image = imageBytes(16384, 1);
  putImage(dir, "a.rom", image);
  std::string database = record(signatureOf(image), "Known");
  dir.write("system/msx.dat", database);
  RunOptions options = inboxOptions();
  options.faulty = true;
  options.faults = readOnly;
  RunResult run = runKartuvo(dir, {"-ADD"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 1, 1) + "Known found ...\n\nJob done\n" + closingSummary(true, 1)));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("system/msx.dat"), database);
}

}  // namespace
}  // namespace kartuvo::testing

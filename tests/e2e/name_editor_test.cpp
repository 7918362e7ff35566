// -EDIT: the search prompt, the walk with its marks, the matching by a run of
// consecutive bytes, the rename dialogue, the exit word at both prompts, the
// duplicate test and the writes that later matches of the same run see.
// Every test compares the whole output and the whole database file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/inbox_support.h"
#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

// The English screen pieces, with \n for CR LF.
std::string countLine(int count) { return "ROMS on database: " + std::to_string(count) + " \n"; }
const std::string kSearchPrompt = "\nInput ROM's name to edit   ( !q to exit )\n> \n";
// The request for a name short enough for the hint to stay on its row.
std::string request(const std::string& name) {
  return "\nType a new ROM name for " + name + "or press ENTER to continue without rename ROM\n> \n";
}
const std::string kDuplicate =
    "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n";
const std::string kAfterDialogue = "\nSearching ";
const std::string kEnd = "\n\nDone\n";

struct EditRun {
  RunResult run;
  std::string database;  // msx.dat after the run
};

EditRun edit(const std::string& db, const std::string& input, bool english = true) {
  TempDir dir;
  dir.makeCatalogue(english);
  dir.write("system/msx.dat", db);
  RunOptions options;
  options.input = input;
  EditRun result{runKartuvo(dir, {"-EDIT"}, options), dir.read("system/msx.dat")};
  return result;
}

TEST(NameEditor, EmptyDatabaseStillAsksAndEnds) {
  for (bool exists : {true, false}) {
    TempDir dir;
    dir.makeCatalogue(true);
    if (exists) dir.write("system/msx.dat", "");
    RunOptions options;
    options.input = "anything\r\n";
    RunResult run = runKartuvo(dir, {"-edit"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf(countLine(0) + kSearchPrompt + "\nSearching " + kEnd) +
                           closingSummary("ROMS on database: 0 "));
    EXPECT_TRUE(dir.exists("system/msx.dat"));
    EXPECT_EQ(dir.read("system/msx.dat"), "");
  }
}

// An empty text and one of 49 bytes ask again without a word; the exact exit
// word ends the command at once, with no end message.
TEST(NameEditor, SearchPromptAsksAgainAndExitWordEndsAtOnce) {
  std::string db = databaseBytes({"Alpha", "Beta"});
  EditRun result = edit(db, "\r\n   \r\n" + std::string(49, 'a') + "\r\n!q\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out, crlf(countLine(2) + kSearchPrompt + kSearchPrompt + kSearchPrompt +
                                 kSearchPrompt) +
                                closingSummary("ROMS on database: 2 "));
  EXPECT_EQ(result.run.err, "kartuvo: a search text holds at most 48 bytes (this one has 49)\n");
  EXPECT_EQ(result.database, db);
}

// Which records a search text offers for renaming (every answer ENTER).
TEST(NameEditor, SearchMatchesARunOfConsecutiveBytes) {
  const std::vector<std::string> names = {"My_Game~Demo~", "Other", "Alpha", "", "Hi!Queen",
                                          "A\xA4o", std::string(48, 'Z')};
  const struct {
    const char* typed;
    std::vector<int> offered;  // record numbers, from 1
  } cases[] = {
      {"my game", {1}},                 // a piece in any letter case
      {"GAME~DEMO", {1}},               // "~" and the blank both match "_"
      {"mY_gAmE_dEmO_", {1}},           // as long as the candidate: equal
      {"e", {1, 2, 5}},
      {"Alpha_Beta", {}},               // longer than every candidate
      {"alphA", {3}},
      {"\"   \"", {1, 2, 3, 4, 5, 6, 7}},  // blanks only: every record
      {"(Demo)", {}},                   // a forbidden character never matches
      {"!Q", {5}},                      // not the exit word: searched for
      {"A\xA5o", {}},                   // only a to z change case
      {"a\xA4o", {6}},
      {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", {7}},  // 48 bytes
  };
  std::string db = databaseBytes(names);
  for (const auto& c : cases) {
    std::string input = std::string(c.typed) + "\r\n";
    std::string walk = "\nSearching ";
    for (int number = 1; number <= static_cast<int>(names.size()); ++number) {
      walk += ".";
      bool offered = false;
      for (int o : c.offered) offered = offered || o == number;
      if (!offered) continue;
      const std::string& name = names[static_cast<std::size_t>(number) - 1];
      if (name.size() > 11) {
        // The hint does not fit behind a long name and starts the next row.
        walk += "\nType a new ROM name for " + name +
                "\nor press ENTER to continue without rename ROM\n> \n";
      } else {
        walk += request(name);
      }
      walk += kAfterDialogue;
      input += "\r\n";
    }
    EditRun result = edit(db, input);
    EXPECT_EQ(result.run.status, 0) << c.typed;
    EXPECT_EQ(result.run.out, crlf(countLine(7) + kSearchPrompt + walk + kEnd) +
                                  closingSummary("ROMS on database: 7 "))
        << c.typed;
    EXPECT_EQ(result.database, db) << c.typed;
  }
}

TEST(NameEditor, AnswersRenameKeepOrAskAgain) {
  const struct {
    const char* what;
    std::string answers;  // what is typed after "alpha"
    std::string dialogue;
    std::string newField;  // the first record's name field after the run
  } cases[] = {
      {"ENTER keeps the name", "\r\n", request("Alpha"), "Alpha"},
      {"a plain name", "Gamma\r\n", request("Alpha"), "Gamma"},
      {"blanks and forbidden characters are cleaned", "My Game (Demo)\r\n", request("Alpha"),
       "My_Game__Demo_"},
      {"blanks between quotes are kept and cleaned", "\"  Al, pha  \"\r\n", request("Alpha"),
       "__Al__pha__"},
      {"the tilde stays", "Game~Demo~\r\n", request("Alpha"), "Game~Demo~"},
      {"a capital Q is a name", "!Q\r\n", request("Alpha"), "!Q"},
      {"49 bytes ask again, 48 bytes fill the field",
       std::string(49, 'n') + "\r\n" + std::string(48, 'm') + "\r\n",
       request("Alpha") + request("Alpha"), std::string(48, 'm')},
      {"a case correction of the record's own name", "ALPHA\r\n", request("Alpha"),
       "ALPHA"},
      {"the current name again rewrites it unchanged", "Alpha\r\n", request("Alpha"), "Alpha"},
      {"a comma outside quotes is refused by the prompt", "Al,pha\r\nAlpha2\r\n",
       request("Alpha").substr(0, request("Alpha").size() - 3) + "> \n\nRedo from start\n> \n",
       "Alpha2"},
  };
  std::string db = databaseBytes({"Alpha", "Beta"});
  for (const auto& c : cases) {
    EditRun result = edit(db, "alpha\r\n" + c.answers);
    EXPECT_EQ(result.run.status, 0) << c.what;
    EXPECT_EQ(result.run.out, crlf(countLine(2) + kSearchPrompt + "\nSearching ." + c.dialogue +
                                   kAfterDialogue + "." + kEnd) +
                                  closingSummary("ROMS on database: 2 "))
        << c.what;
    // Only the 48 bytes of the name field may change.
    EXPECT_EQ(result.database, recordBytes(1, c.newField) + recordBytes(2, "Beta")) << c.what;
  }
}

// A name held by another record is refused, in any letter case and after
// cleaning, until an accepted or empty answer.
TEST(NameEditor, NameOfAnotherRecordIsRefused) {
  std::string db = databaseBytes({"My_Game", "Other", "Third"});
  EditRun result = edit(db, "other\r\nMy Game\r\nMY_GAME\r\nthird\r\nFresh\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out,
            crlf(countLine(3) + kSearchPrompt + "\nSearching .." + request("Other") + kDuplicate +
                 request("Other") + kDuplicate + request("Other") + kDuplicate + request("Other") +
                 kAfterDialogue + "." + kEnd) +
                closingSummary("ROMS on database: 3 "));
  // Each refusal names the record's name that the answer is the same as.
  EXPECT_EQ(result.run.err,
            "kartuvo: \"My_Game\" is already in the catalogue\n"
            "kartuvo: \"My_Game\" is already in the catalogue\n"
            "kartuvo: \"Third\" is already in the catalogue\n");
  EXPECT_EQ(result.database, recordBytes(1, "My_Game") + recordBytes(2, "Fresh") + recordBytes(3, "Third"));
}

// Each write goes to the file at once and the duplicate test of a later
// match sees it: the first record's new name is refused for the second, and
// the name the first one gave up is free again.
TEST(NameEditor, LaterMatchSeesEarlierRename) {
  std::string db = databaseBytes({"Old_One", "Keep", "Old_Two"});
  EditRun result = edit(db, "old\r\nNew\r\nnew\r\nOld_One\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out,
            crlf(countLine(3) + kSearchPrompt + "\nSearching ." + request("Old_One") +
                 kAfterDialogue + ".." + request("Old_Two") + kDuplicate + request("Old_Two") +
                 kAfterDialogue + kEnd) +
                closingSummary("ROMS on database: 3 "));
  EXPECT_EQ(result.database, recordBytes(1, "New") + recordBytes(2, "Keep") + recordBytes(3, "Old_One"));
}

// A record renamed earlier in the walk is not visited again, even when its
// new name holds the search text.
TEST(NameEditor, RenamedRecordIsNotVisitedAgain) {
  std::string db = databaseBytes({"Zed", "Game_A"});
  EditRun result = edit(db, "game\r\nGame_B\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out, crlf(countLine(2) + kSearchPrompt + "\nSearching .." + request("Game_A") +
                                 kAfterDialogue + kEnd) +
                                closingSummary("ROMS on database: 2 "));
  EXPECT_EQ(result.database, recordBytes(1, "Zed") + recordBytes(2, "Game_B"));
}

// The exit word at the rename prompt keeps the name and ends the walk after
// this record, with the end message.
TEST(NameEditor, ExitWordAtTheRenamePromptEndsTheWalk) {
  std::string db = databaseBytes({"Game_1", "Game_2", "Game_3"});
  EditRun result = edit(db, "game\r\nFirst\r\n!q\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out, crlf(countLine(3) + kSearchPrompt + "\nSearching ." + request("Game_1") +
                                 kAfterDialogue + "." + request("Game_2") + kAfterDialogue + kEnd) +
                                closingSummary("ROMS on database: 3 "));
  EXPECT_EQ(result.database, recordBytes(1, "First") + recordBytes(2, "Game_2") + recordBytes(3, "Game_3"));
}

// The count is whole records only; the bytes after them are never touched.
TEST(NameEditor, TrailingPartialRecordIsLeftAlone) {
  std::string tail(50, '\x7E');
  std::string db = databaseBytes({"Alpha", "Beta"}) + tail;
  EditRun result = edit(db, "\"\"\r\n\"  \"\r\nGamma\r\nDelta\r\n");
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out, crlf(countLine(2) + kSearchPrompt + kSearchPrompt + "\nSearching ." +
                                 request("Alpha") + kAfterDialogue + "." + request("Beta") +
                                 kAfterDialogue + kEnd) +
                                closingSummary("ROMS on database: 2 "));
  EXPECT_EQ(result.database, recordBytes(1, "Gamma") + recordBytes(2, "Delta") + tail);
}

TEST(NameEditor, SpanishTexts) {
  std::string db = databaseBytes({"Uno", "Dos"});
  EditRun result = edit(db, "\r\no\r\ndos\r\nTres\r\n\r\n", false);
  const std::string prompt =
      "\nIntroduce el nombre a editar de la ROM   ( !q para salir )\n> \n";
  auto spanishRequest = [](const std::string& name) {
    return "\nTeclea un nuevo nombre para la ROM " + name +
           "\no presiona ENTER para continuar sin renombrar la ROM\n> \n";
  };
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.run.out,
            crlf("ROMS en la base de datos: 2 \n" + prompt + prompt + "\nBuscando ." +
                 spanishRequest("Uno") +
                 "Ya existe una ROM con ese nombre en la base de datos\nDale otro nombre por favor\n\n" +
                 spanishRequest("Uno") + "\nBuscando ." + spanishRequest("Dos") +
                 "\nBuscando \n\nTerminado\n") +
                closingSummary("ROMS en la base de datos: 2 "));
  EXPECT_EQ(result.database, recordBytes(1, "Tres") + recordBytes(2, "Dos"));
}

// The request, the highlighted name and the hint are three printed items: each
// one that does not fit in the rest of the row starts the next one. The hint
// follows the name on its row only when both fit in 80 columns.
TEST(NameEditor, RequestLineFollowsTheFitRule) {
  const struct {
    bool english;
    std::string name;
    std::string shown;  // from the request to the prompt
  } cases[] = {
      // 24 + 11 + 45 = 80: the hint ends in column 80, and its line end
      // leaves no empty row.
      {true, "Eleven_Char",
       "Type a new ROM name for Eleven_Charor press ENTER to continue without rename ROM\n"},
      {true, "Twelve_Chars",
       "Type a new ROM name for Twelve_Chars\nor press ENTER to continue without rename ROM\n"},
      // The Spanish request takes 35 columns: the hint never fits behind it,
      // a 45-byte name ends in column 80 and a 46-byte one starts a row.
      {false, std::string(45, 'N'),
       "Teclea un nuevo nombre para la ROM " + std::string(45, 'N') +
           "\no presiona ENTER para continuar sin renombrar la ROM\n"},
      {false, std::string(46, 'N'),
       "Teclea un nuevo nombre para la ROM \n" + std::string(46, 'N') +
           "\no presiona ENTER para continuar sin renombrar la ROM\n"},
      {false, std::string(48, 'N'),
       "Teclea un nuevo nombre para la ROM \n" + std::string(48, 'N') +
           "\no presiona ENTER para continuar sin renombrar la ROM\n"},
  };
  for (const auto& c : cases) {
    std::string db = databaseBytes({c.name});
    EditRun result = edit(db, "\" \"\r\n\r\n", c.english);  // blanks only: every record
    const std::string head = c.english ? countLine(1) + kSearchPrompt + "\nSearching .\n"
                                       : "ROMS en la base de datos: 1 \n"
                                         "\nIntroduce el nombre a editar de la ROM   ( !q para salir )\n> \n"
                                         "\nBuscando .\n";
    const std::string tail = c.english ? "> \n\nSearching " + kEnd : "> \n\nBuscando \n\nTerminado\n";
    EXPECT_EQ(result.run.status, 0) << c.name;
    EXPECT_EQ(result.run.out, crlf(head + c.shown + tail) +
                                  closingSummary(c.english ? "ROMS on database: 1 "
                                                           : "ROMS en la base de datos: 1 "))
        << c.name;
    EXPECT_EQ(result.database, db) << c.name;
  }
}

// The marks of the walk are printed items too: "Searching " leaves 70
// columns, the 71st mark starts the next row, and a match whose mark filled
// the row ends it with a single line end.
TEST(NameEditor, MarksWrapAtTheEndOfTheRow) {
  const struct {
    int before;  // records before the match
    std::string marks;
  } cases[] = {
      {69, std::string(70, '.')},
      {70, std::string(70, '.') + "\n."},
      {150, std::string(70, '.') + "\n" + std::string(80, '.') + "\n."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names(static_cast<std::size_t>(c.before), "Other");
    names.push_back("Wanted");
    names.push_back("Other");
    std::string db = databaseBytes(names);
    EditRun result = edit(db, "want\r\n\r\n");
    const int count = c.before + 2;
    EXPECT_EQ(result.run.status, 0) << c.before;
    EXPECT_EQ(result.run.out, crlf(countLine(count) + kSearchPrompt + "\nSearching " + c.marks +
                                   request("Wanted") + kAfterDialogue + "." + kEnd) +
                                  closingSummary("ROMS on database: " + std::to_string(count) + " "))
        << c.before;
    EXPECT_EQ(result.database, db) << c.before;
  }
}

// A run cut short keeps the renames made before it.
TEST(NameEditor, InputEndingMidWalkKeepsEarlierRenames) {
  std::string db = databaseBytes({"Game_1", "Game_2"});
  EditRun result = edit(db, "game\r\nFirst\r\n");
  EXPECT_EQ(result.run.status, 1);
  EXPECT_EQ(result.run.out, crlf(countLine(2) + kSearchPrompt + "\nSearching ." + request("Game_1") +
                                 kAfterDialogue + "." + "\nType a new ROM name for Game_2"
                                 "or press ENTER to continue without rename ROM\n> ") +
                                fatalReport("Input past end of file", "0105:0001"));
  EXPECT_EQ(result.database, recordBytes(1, "First") + recordBytes(2, "Game_2"));
}

// A database that can only be read stops the run before the search prompt,
// with the report and the line its first write would give, and changes
// nothing. Without a record there is nothing to rename and nothing fails.
TEST(NameEditor, ReadOnlyDatabaseFailsBeforeTheFirstPrompt) {
  const struct {
    std::vector<std::string> names;
    const char* faults;
    const char* report;  // "": the run goes on
    const char* reason;
  } cases[] = {
      {{"Alpha", "Beta"}, "open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES", "Path/File access error",
       "Permission denied"},
      {{"Alpha", "Beta"}, "open:rw@msx.dat=EROFS,open:w@msx.dat=EROFS", "Permission denied",
       "Read-only file system"},
      {{}, "open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.faults) + " with " + std::to_string(c.names.size()) + " records");
    TempDir dir;
    dir.makeCatalogue(true);
    std::string db = databaseBytes(c.names);
    dir.write("system/msx.dat", db);
    RunOptions options;
    options.input = "alpha\r\nGamma\r\n";
    options.faulty = true;
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-EDIT"}, options);
    int count = static_cast<int>(c.names.size());
    if (*c.report != '\0') {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, crlf(countLine(count)) + fatalReport(c.report, "0402:0006"));
      EXPECT_EQ(run.err, diagnosticLine("system/msx.dat", c.reason));
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, crlf(countLine(0) + kSearchPrompt + "\nSearching " + kEnd) +
                             closingSummary("ROMS on database: 0 "));
      EXPECT_EQ(run.err, "kartuvo: 1 answer line was not used\n");
    }
    EXPECT_EQ(dir.read("system/msx.dat"), db);
  }
}

// A write that cannot complete ends the run with the report.
TEST(NameEditor, FailedWriteIsReported) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string db = databaseBytes({"Alpha"});
  dir.write("system/msx.dat", db);
  RunOptions options;
  options.input = "alpha\r\nGamma\r\n";
  options.faulty = true;
  options.faults = "write@msx.dat=ENOSPC";
  RunResult run = runKartuvo(dir, {"-EDIT"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, crlf(countLine(1) + kSearchPrompt + "\nSearching ." + request("Alpha")) +
                         fatalReport("Disk full", "0402:0006"));
  EXPECT_EQ(dir.read("system/msx.dat"), db);
}

// At a terminal the current name is bright white, right before the hint.
TEST(NameEditor, CurrentNameIsHighlightedAtATerminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"My_Game~Demo~", "Beta"}));
  PtySession session(dir, {"-EDIT"});
  ASSERT_TRUE(session.waitFor("> "));
  session.send("GAME\r");
  ASSERT_TRUE(session.waitFor("without rename ROM"));
  EXPECT_NE(session.screen.find("Type a new ROM name for \x1b[97mMy_Game~Demo~\x1b[0m"),
            std::string::npos)
      << session.screen;
  session.send("Gamma\r");
  ASSERT_TRUE(session.waitFor("Done"));
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_EQ(dir.read("system/msx.dat"), databaseBytes({"Gamma", "Beta"}));
}

// A new name takes the record's image in know/ with it: the file under the
// old target file name, when it holds the record's signature, gets the new
// one first (its line after the answer), and only then is the name written.
// No other file is replaced, and a rename that fails keeps the old name.
TEST(NameEditor, RenamesTheImageFiledUnderTheOldName) {
  const std::string image = imageBytes(16384, 1), other = imageBytes(16384, 2);
  const std::string signature = signatureOf(image);
  using Files = std::map<std::string, std::string>;
  const struct {
    const char* what;
    std::string stored;  // the record's name
    Files know;          // know/ before the run
    std::string answers;
    const char* faults;
    std::string dialogue;  // after the request for the current name
    std::string name;      // the record's name after the run
    Files knowAfter;
    std::string err;
    int status;
  } cases[] = {
      {"filed image", "Old", {{"Old.rom", image}}, "New\r\n", "",
       "know/Old.rom => know/New.rom [ok]\n", "New", {{"New.rom", image}}, "", 0},
      {"another file under the new name", "Old", {{"Old.rom", image}, {"New.rom", other}}, "New\r\n\r\n", "",
       kDuplicate + request("Old"), "Old", {{"Old.rom", image}, {"New.rom", other}},
       "kartuvo: \"New\" is taken: know/New.rom already exists\n", 0},
      {"a rename the system refuses", "Old", {{"Old.rom", image}}, "New\r\n", "rename@know/New.rom=EACCES", "",
       "Old", {{"Old.rom", image}},
       "kartuvo: know/Old.rom cannot be renamed to know/New.rom: Permission denied; \"Old\" keeps its name\n", 1},
      {"another image under the old name", "Old", {{"Old.rom", other}}, "New\r\n", "", "", "New",
       {{"Old.rom", other}}, "", 0},
      {"nothing filed", "Old", {}, "New\r\n", "", "", "New", {}, "", 0},
      // A run stopped between the rename and the name's write left the image
      // under the new name: it is the record's and stays as it is.
      {"the image already under the new name", "Old", {{"New.rom", image}}, "New\r\n", "", "", "New",
       {{"New.rom", image}}, "", 0},
      {"a change of letter case", "Old", {{"Old.rom", image}}, "OLD\r\n", "",
       "know/Old.rom => know/OLD.rom [ok]\n", "OLD", {{"OLD.rom", image}}, "", 0},
      // A name from another program, "Old Name", has the file name Old_Name.rom
      // already: nothing moves.
      {"the same file name", "Old Name", {{"Old_Name.rom", image}}, "Old_Name\r\n", "", "", "Old_Name",
       {{"Old_Name.rom", image}}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fault plan does not reach the Windows build; and Wine keeps a
    // file's letter case on a rename that changes the case alone.
    if (windowsBuildUnderWine() && (*c.faults != '\0' || c.name == "OLD")) continue;
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    for (const auto& [name, bytes] : c.know) dir.write("know/" + name, bytes);
    dir.write("system/msx.dat", record(signature, c.stored));
    RunOptions options;
    options.input = "old\r\n" + c.answers;
    options.faulty = *c.faults != '\0';
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-EDIT"}, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, crlf(countLine(1) + kSearchPrompt + "\nSearching ." + request(c.stored) + c.dialogue +
                            kAfterDialogue + kEnd) +
                           closingSummary("ROMS on database: 1 "));
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.read("system/msx.dat"), record(signature, c.name));
    Files know;
    for (const auto& [name, bytes] : dir.snapshot())
      if (name.rfind("know/", 0) == 0 && name != "know/") know[name.substr(5)] = bytes;
    EXPECT_EQ(know, c.knowAfter);
  }
}

// The lines of system/hashes.txt follow a renamed record: a record without
// one whose image is filed learns it first; the line goes under the new name
// before the image moves and the old name's line goes after the name is
// written. A file under the new name is the record's own image only by its
// SHA-1; a line of the new name that no record has is dropped.
TEST(NameEditor, KeepsTheHashFileInStep) {
  const std::string image = imageBytes(16384, 1);
  std::string variant = image;
  variant[9000] = static_cast<char>(variant[9000] ^ 1);  // past every sample
  const std::string signature = signatureOf(image);
  const std::string oldLine = hashLine(image, "Old"), newLine = hashLine(image, "New");
  std::string extraField = oldLine;
  extraField.insert(extraField.size() - 2, "\tlater");
  using Files = std::map<std::string, std::string>;
  const struct {
    const char* what;
    std::string hashes;  // system/hashes.txt before the run; "-" none
    Files know;
    std::string answers;
    const char* faults;
    std::string dialogue;
    std::string name;
    std::string hashesAfter;
    Files knowAfter;
    int status;
  } cases[] = {
      {"no line, image filed", "-", {{"Old.rom", image}}, "New\r\n", "", "know/Old.rom => know/New.rom [ok]\n", "New",
       newLine, {{"New.rom", image}}, 0},
      {"a line, image filed", oldLine, {{"Old.rom", image}}, "New\r\n", "", "know/Old.rom => know/New.rom [ok]\n",
       "New", newLine, {{"New.rom", image}}, 0},
      {"a line with a field of a later version, nothing filed", extraField, {}, "New\r\n", "", "", "New", newLine,
       {}, 0},
      {"a torn last line", oldLine + newLine.substr(0, 50), {}, "New\r\n", "", "", "New", newLine, {}, 0},
      {"a line of the new name without its record", hashLine(variant, "New"), {}, "New\r\n", "", "", "New", "", {},
       0},
      {"the own image under the new name", oldLine, {{"New.rom", image}}, "New\r\n", "", "", "New", newLine,
       {{"New.rom", image}}, 0},
      {"a variant under the new name", oldLine, {{"New.rom", variant}}, "New\r\n\r\n", "", kDuplicate + request("Old"),
       "Old", oldLine, {{"New.rom", variant}}, 0},
      {"a rename the system refuses", oldLine, {{"Old.rom", image}}, "New\r\n", "rename@know/New.rom=EACCES", "",
       "Old", oldLine, {{"Old.rom", image}}, 1},
      {"the name typed again", oldLine, {{"Old.rom", image}}, "Old\r\n", "", "", "Old", oldLine,
       {{"Old.rom", image}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (windowsBuildUnderWine() && *c.faults != '\0') continue;
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    for (const auto& [name, bytes] : c.know) dir.write("know/" + name, bytes);
    dir.write("system/msx.dat", record(signature, "Old"));
    if (c.hashes != "-") dir.write("system/hashes.txt", c.hashes);
    RunOptions options;
    options.input = "old\r\n" + c.answers;
    options.faulty = *c.faults != '\0';
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-EDIT"}, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, crlf(countLine(1) + kSearchPrompt + "\nSearching ." + request("Old") + c.dialogue +
                            kAfterDialogue + kEnd) +
                           closingSummary("ROMS on database: 1 "));
    EXPECT_EQ(dir.read("system/msx.dat"), record(signature, c.name));
    EXPECT_EQ(dir.read("system/hashes.txt"), c.hashesAfter);
    Files know;
    for (const auto& [name, bytes] : dir.snapshot())
      if (name.rfind("know/", 0) == 0 && name != "know/") know[name.substr(5)] = bytes;
    EXPECT_EQ(know, c.knowAfter);
    EXPECT_TRUE(scratchFiles(dir).empty());
  }
}

// At a terminal the rename's line comes under the typed name.
TEST(NameEditor, TheImagesRenameShowsAtATerminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  std::string image = imageBytes(16384, 1);
  dir.write("know/Old.rom", image);
  dir.write("system/msx.dat", record(signatureOf(image), "Old"));
  PtySession session(dir, {"-EDIT"});
  ASSERT_TRUE(session.waitFor("> "));
  session.send("old\r");
  ASSERT_TRUE(session.waitFor("without rename ROM"));
  session.send("A\xC3\xB1o\r");  // typed as UTF-8, stored as code page 437
  ASSERT_TRUE(session.waitFor("Done"));
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_NE(session.screen.find("know/Old.rom => know/A\xC3\xB1o.rom [ok]"), std::string::npos)
      << session.screen;
  EXPECT_EQ(dir.read("know/A\xC3\xB1o.rom"), image);
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(image), "A\xA4o"));
}

}  // namespace
}  // namespace kartuvo::testing

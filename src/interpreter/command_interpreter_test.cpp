// The command lines the program hands over, carried out natively: their
// parsing, the INBOX listing with its short names, and the moves through them.
#include "command_interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "support/command_lines.h"
#include "support/e2e.h"
#include "support/run_failure.h"

namespace kartuvo {
namespace {

using testing::CopyCommand;
using testing::InterpreterCommand;
using testing::parseCommandLine;
using testing::runCommandLine;
using testing::TempDir;

// Runs in a fresh folder as the current directory, as the program does.
struct Interpreter : ::testing::Test {
  TempDir dir;
  // SetUp changes the directory of the whole process, so the one it was in is kept here for
  // TearDown to go back to.
  std::string previous;
  ShortNameTable shortNames;  // what the listings of a test give its moves
  // Commands and checks name files by relative paths such as inbox/GAME1.rom, so the process has
  // to stand in the fresh folder before a test body runs.
  void SetUp() override {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    previous = here;
    ASSERT_EQ(::chdir(dir.path.c_str()), 0);
    // These three folders are the base of the snapshot checks, which count folders as entries too:
    // a test that leaves no file behind ends with a size of 3.
    dir.makeFolder("system");
    dir.makeFolder("inbox");
    dir.makeFolder("know");
  }
  // Runs before the members are destroyed, so the process has already left the folder when `dir`
  // goes.
  void TearDown() override { ASSERT_EQ(::chdir(previous.c_str()), 0); }

  // Gives a file a fixed local time, so that a listing line can be compared byte for byte: 21:05
  // on 11 December 2000 shows as "12-11-00  9:05p", since 21 % 12 is 9 and hours from 12 on take
  // the "p".
  void stamp(const std::string& relative) {
    ASSERT_TRUE(testing::setModified(relative, testing::localMoment(2000, 12, 11, 21, 5))) << relative;
  }
  CommandOutcome run(const std::string& line) { return runCommandLine(line, shortNames); }
  // Fills `shortNames` as well as the file, so it has to come before a lookup or move that uses a
  // short name. A failed ASSERT ends only this helper; the calling test goes on with whatever the
  // table then holds.
  void listInbox() {
    CommandOutcome outcome = run("dir inbox\\*.rom >system\\temp.txt");
    ASSERT_EQ(outcome.result, CommandResult::Done) << outcome.error;
  }
};

// What formatRomListing writes before any file line. It is the same for a full, an empty and a
// missing inbox; only what follows differs.
const char* kHeader = " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n";

// ---- lines that are none of the five -------------------------------------------

// Every line here is refused before any file is touched, so no folder is
// needed.
TEST(InterpreterFailure, RefusedLinesEndTheRunWithIllegalFunctionCall) {
  // The address tells which check refused the line: 0001 its length, 0002 a bare operator
  // character or a quote that is unclosed or touches other text, 0003 a command word that is
  // absent or not known, and 0004 to 0007 the arguments of copy, dir, attrib and MOVE in that
  // order. A quoted command word or switch does not count as one, so "copy" in quotes ends at 0003
  // and "/Y" in quotes at 0007.
  struct Case {
    std::string line;
    const char* site;
  } cases[] = {
      {"MOVE /Y \"inbox\\GAME1.rom\" \"know\\" + std::string(88, 'n') + ".rom\"", "0108:0001"},
      {"copy a|b c", "0108:0002"},
      {"copy a b>c", "0108:0002"},
      {"copy a<b c", "0108:0002"},
      {"copy a&b c", "0108:0002"},
      {"copy \"a b c", "0108:0002"},
      {"copy \"a\"b c", "0108:0002"},
      {"copy a\"b\" c", "0108:0002"},
      {"", "0108:0003"},
      {"   ", "0108:0003"},
      {"del inbox\\*.rom", "0108:0003"},
      {"\"copy\" a b", "0108:0003"},
      {"copy a", "0108:0004"},
      {"copy a b c", "0108:0004"},
      {"copy \"\" b", "0108:0004"},
      {"copy \\a b", "0108:0004"},
      {"copy a\\\\b c", "0108:0004"},
      {"dir inbox\\*.rom", "0108:0005"},
      {"dir inbox\\*.txt >system\\temp.txt", "0108:0005"},
      {"dir know\\*.rom >system\\temp.txt", "0108:0005"},
      {"dir inbox\\*.rom >", "0108:0005"},
      {"attrib -h inbox\\*.rom", "0108:0006"},
      {"attrib -h -h inbox\\*.rom", "0108:0006"},
      {"attrib -h -r know\\*.rom", "0108:0006"},
      {"MOVE inbox\\GAME1.rom know\\x.rom", "0108:0007"},
      {"MOVE /Y inbox\\GAME1.rom", "0108:0007"},
      {"MOVE /Y \"\" know\\x.rom", "0108:0007"},
      {"MOVE /Y inbox\\GAME1.rom \\x.rom", "0108:0007"},
      {"MOVE \"/Y\" inbox\\GAME1.rom know\\x.rom", "0108:0007"},
  };
  for (const Case& c : cases) {
    ShortNameTable shortNames;
    std::string report = testing::reportOf([&] { (void)runCommandLine(c.line, shortNames); });
    // Only the first line of the report is compared, up to its CR LF; a report without one is
    // compared whole.
    EXPECT_EQ(report.substr(0, report.find("\r\n")),
              std::string("Illegal function call in module KARTUVO  at address ") + c.site)
        << c.line;
  }
}

// Each line reads as the command it stands for: quotes only delimit a path,
// keywords are in any case, and the blanks between words do not count.
TEST(InterpreterParse, ALineIsTheCommandItStandsFor) {
  // Path fields keep the backslashes and letter case of the line and lose only the quotes. A bare
  // > redirects the listing, while the one inside quotes in A>b.rom belongs to the name. The
  // folder pattern of dir and attrib is checked but not kept, which is why AttribCommand is empty
  // and ListingCommand holds just the output path.
  const struct {
    std::string line;
    InterpreterCommand command;
  } cases[] = {
      {"copy system\\msx.dat system\\msx.da0", CopyCommand{"system\\msx.dat", "system\\msx.da0"}},
      {"COPY  \"system\\a b.dat\"  system\\c", CopyCommand{"system\\a b.dat", "system\\c"}},
      {"dir inbox\\*.rom >system\\temp.txt", ListingCommand{"system\\temp.txt"}},
      {"DIR \"INBOX\\*.ROM\" > \"system\\t m.txt\"", ListingCommand{"system\\t m.txt"}},
      {"attrib -R -H inbox\\*.rom", AttribCommand{}},
      {"MOVE /Y \"inbox\\GAME1.rom\" \"know\\A>b.rom\"", MoveCommand{"inbox\\GAME1.rom", "know\\A>b.rom"}},
      {"move /y inbox\\GAME1.rom know\\x.rom", MoveCommand{"inbox\\GAME1.rom", "know\\x.rom"}},
  };
  for (const auto& c : cases) EXPECT_TRUE(parseCommandLine(c.line) == c.command) << c.line;
}

TEST_F(Interpreter, ALineOf124BytesIsStillCarriedOut) {
  dir.write("inbox/GAME1.rom", "image");
  // The fixed text before the n's is 32 bytes and the ending with its quote is 5, so 32 + 87 + 5 =
  // 124. One more n makes the 125-byte line that RefusedLinesEndTheRunWithIllegalFunctionCall
  // expects to be refused.
  std::string line = "MOVE /Y \"inbox\\GAME1.rom\" \"know\\" + std::string(87, 'n') + ".rom\"";
  ASSERT_EQ(line.size(), 124u);
  EXPECT_EQ(run(line).result, CommandResult::Done);
  EXPECT_EQ(dir.read("know/" + std::string(87, 'n') + ".rom"), "image");
}

// ---- literal file names ----------------------------------------------------------

TEST_F(Interpreter, QuotedPathsAreLiteralFileNames) {
  // Characters that a command shell would expand, split at or take as operators. Inside quotes
  // they must reach the disk unchanged, and even "*.rom" is one file with a star in its name.
  const std::string names[] = {
      "a>b.rom", "a|b.rom", "a&b.rom", "a;b.rom", "$HOME.rom", "`id`.rom", "$(id).rom",
      "a b  c.rom", "%PATH%.rom", "a^b.rom", "a<b.rom", "*.rom", "?.rom", "a'b.rom", "-rf.rom",
  };
  for (const std::string& name : names) {
    // The bytes differ for each name, so reading them back proves that this very move made the
    // file. Each move also empties inbox/ again, which leaves 3 folders and 15 files, 18 entries,
    // for the count at the end.
    dir.write("inbox/GAME1.rom", "image " + name);
    CommandOutcome outcome = run("MOVE /Y \"inbox\\GAME1.rom\" \"know\\" + name + "\"");
    EXPECT_EQ(outcome.result, CommandResult::Done) << name;
    EXPECT_EQ(dir.read("know/" + name), "image " + name) << name;
  }
  // Exactly the files asked for, nothing else made anywhere.
  EXPECT_EQ(dir.snapshot().size(), 3u + std::size(names));
}

// A target has to end up as one entry inside know/. Bytes from 0x80 up turn into UTF-8, while
// control bytes and "/" turn into "_". A name that is empty, "." or ".." as a whole becomes a
// single "_", but dots within a longer name stay, as in ".._up.rom".
TEST_F(Interpreter, TargetNamesBecomePosixNames) {
  // The row with a NUL gives its length of 9, because a plain C string would end after "nul". The
  // literal with \x01 is split in two so that the "b" after it is not read as another hex digit.
  struct Case {
    std::string name;  // code page 437, as in the command line
    std::string file;  // in know/
  } cases[] = {
      {"A\xA4o.rom", "A\xC3\xB1o.rom"},
      {"\x80\xE1\xFE.rom", "\xC3\x87\xC3\x9F\xE2\x96\xA0.rom"},
      {"a\x01" "b\x1F.rom", "a_b_.rom"},
      {"tab\there.rom", "tab_here.rom"},
      {std::string("nul\0x.rom", 9), "nul_x.rom"},
      {"a/b.rom", "a_b.rom"},
      {"../up.rom", ".._up.rom"},
      {"sub\\x.rom", "sub\\x.rom"},  // one name: the file stays in know/
      {"..", "_"},
      {".", "_"},
      {"", "_"},
  };
  // Three rows end at the same file "_". Each result is deleted after its check, as otherwise the
  // file of an earlier row, with the same bytes, could pass for the result of a later one.
  for (const Case& c : cases) {
    dir.write("inbox/GAME1.rom", "image");
    CommandOutcome outcome = run("MOVE /Y \"inbox\\GAME1.rom\" \"know\\" + c.name + "\"");
    EXPECT_EQ(outcome.result, CommandResult::Done) << c.file;
    EXPECT_EQ(dir.read("know/" + c.file), "image") << c.file;
    ::unlink(("know/" + c.file).c_str());
  }
  EXPECT_EQ(dir.snapshot().size(), 3u);  // system/, inbox/, know/ and nothing escaped
}

// ---- the listing -----------------------------------------------------------------

TEST_F(Interpreter, ListingFileOfASmallInbox) {
  // The order of the lines is that of the bytes in the real names: "GAME1.ROM", then "Game Name
  // Long.rom", then "game1.rom", because capitals sort before small letters. The first therefore
  // keeps GAME1, and game1.rom, which would shorten to the same name, gets GAME1~1.
  dir.write("inbox/game1.rom", std::string(16384, 'a'));
  dir.write("inbox/Game Name Long.rom", std::string(32768, 'b'));
  dir.write("inbox/GAME1.ROM", std::string(100, 'c'));
  // These three must not be listed: a name with a leading dot, another extension, and a folder
  // even though its name ends in .rom.
  dir.write("inbox/.hidden.rom", "h");
  dir.write("inbox/readme.txt", "r");
  dir.makeFolder("inbox/folder.rom");
  for (const char* name : {"inbox/game1.rom", "inbox/Game Name Long.rom", "inbox/GAME1.ROM"}) stamp(name);
  listInbox();
  // Short names are padded to 8 characters, extensions shown in capitals and sizes right-aligned
  // in 12. The last line adds up the listed files only: 100 + 32768 + 16384 = 49252.
  EXPECT_EQ(dir.read("system/temp.txt"),
            std::string(kHeader) +
                "GAME1    ROM          100 12-11-00  9:05p GAME1.ROM\r\n"
                "GAMENA~1 ROM        32768 12-11-00  9:05p Game Name Long.rom\r\n"
                "GAME1~1  ROM        16384 12-11-00  9:05p game1.rom\r\n"
                "        3 file(s)          49252 bytes\r\n");
  EXPECT_TRUE(testing::scratchFiles(dir).empty());
}

TEST_F(Interpreter, ListingReplacesTheOldOneAndTakesEveryForm) {
  // Far longer than the new listing, so a file written over in place without being cut would show
  // a tail of x's.
  dir.write("system/temp.txt", std::string(5000, 'x'));
  for (const char* line : {"dir inbox\\*.rom >system\\temp.txt", "DIR INBOX\\*.ROM > system\\temp.txt",
                           "dir \"inbox\\*.rom\" >\"system\\temp.txt\""}) {
    EXPECT_EQ(run(line).result, CommandResult::Done) << line;
    // An inbox that exists but holds no image still gets its totals line, unlike a missing one.
    // The header says "inbox" even when the line spelled it INBOX.
    EXPECT_EQ(dir.read("system/temp.txt"), std::string(kHeader) + "        0 file(s)              0 bytes\r\n")
        << line;
  }
}

TEST_F(Interpreter, MissingInboxGivesAListingWithoutFileLines) {
  ::rmdir("inbox");
  // The error is reported and the listing file is written all the same, so a reader of temp.txt
  // finds this answer and not an older listing. There is no totals line, as formatRomListing stops
  // after "File not found".
  CommandOutcome outcome = run("dir inbox\\*.rom >system\\temp.txt");
  EXPECT_EQ(outcome.result, CommandResult::SystemError);
  EXPECT_EQ(outcome.error, ENOENT);
  std::string listing = dir.read("system/temp.txt");
  EXPECT_EQ(listing, std::string(kHeader) + " File not found\r\n");
}

TEST_F(Interpreter, MissingSystemFolderIsReportedAndNothingIsWritten) {
  dir.write("inbox/GAME1.rom", "image");
  ::rmdir("system");
  // The listing has nowhere to go: the command reports ENOENT and does not make the folder itself.
  CommandOutcome outcome = run("dir inbox\\*.rom >system\\temp.txt");
  EXPECT_EQ(outcome.result, CommandResult::SystemError);
  EXPECT_EQ(outcome.error, ENOENT);
  EXPECT_FALSE(dir.exists("system"));
  // The listing was still taken: its short names lead to the files.
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAME1"), "inbox/GAME1.rom");
}

TEST_F(Interpreter, TreeCopiedFromAFatDisk) {
  ::rmdir("inbox");
  ::rmdir("system");
  // Only the capital spellings exist now, so the lower-case folder names in the commands have to
  // be matched ignoring case.
  dir.makeFolder("INBOX");
  dir.makeFolder("SYSTEM");
  dir.write("INBOX/GAME1.ROM", "fat image");
  stamp("INBOX/GAME1.ROM");
  listInbox();
  // The folder is found as SYSTEM, but a new file gets its name as written in the line, so there
  // is a temp.txt and no TEMP.TXT.
  EXPECT_EQ(dir.read("SYSTEM/TEMP.TXT"), "");
  EXPECT_EQ(dir.read("SYSTEM/temp.txt"), std::string(kHeader) +
                                             "GAME1    ROM            9 12-11-00  9:05p GAME1.ROM\r\n"
                                             "        1 file(s)              9 bytes\r\n");
  // The lookup returns the real spelling of both folder and file, which the move below needs to
  // open GAME1.ROM through the path inbox\GAME1.rom.
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAME1"), "INBOX/GAME1.ROM");
  EXPECT_EQ(run("MOVE /Y \"inbox\\GAME1.rom\" \"know\\Fat.rom\"").result, CommandResult::Done);
  EXPECT_EQ(dir.read("know/Fat.rom"), "fat image");
}

// ---- short names lead to the real files ---------------------------------------------

TEST_F(Interpreter, ShortNamesOfTheListingOpenAndMoveTheRealFiles) {
  dir.write("inbox/GAME1.rom", "upper");
  dir.write("inbox/game1.rom", "lower");
  dir.write("inbox/Game Name Long.rom", "long");
  // The letters outside ASCII are left out of the short name, so only "and" remains of this one
  // and it is listed as AND~1.
  dir.write("inbox/\xC3\xB1" "and\xC3\xBA.rom", "utf8");
  listInbox();
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAME1"), "inbox/GAME1.rom");
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAME1~1"), "inbox/game1.rom");
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAMENA~1"), "inbox/Game Name Long.rom");
  // Short names are looked up ignoring case.
  EXPECT_EQ(inboxFileForShortName(shortNames, "gamena~1"), "inbox/Game Name Long.rom");
  EXPECT_EQ(inboxFileForShortName(shortNames, "AND~1"), "inbox/\xC3\xB1" "and\xC3\xBA.rom");
  // A name the listing did not give is matched to a file ignoring case.
  dir.write("inbox/LATE.ROM", "late");
  EXPECT_EQ(inboxFileForShortName(shortNames, "late"), "inbox/LATE.ROM");
  // With neither a table entry nor a matching file, the name comes back as a plain inbox path; it
  // is for the caller to find that nothing is there.
  EXPECT_EQ(inboxFileForShortName(shortNames, "never"), "inbox/never.rom");

  // GAME1~1 and GAME1 stand for files whose names differ only in case. The contents "lower" and
  // "upper" show below that neither move took the other's file.
  EXPECT_EQ(run("MOVE /Y \"inbox\\GAME1~1.rom\" \"know\\Lower.rom\"").result, CommandResult::Done);
  EXPECT_EQ(run("MOVE /Y inbox\\GAME1.rom know\\Upper.rom").result, CommandResult::Done);
  EXPECT_EQ(run("MOVE /Y \"inbox\\GAMENA~1.rom\" \"know\\Long.rom\"").result, CommandResult::Done);
  EXPECT_EQ(run("MOVE /Y \"inbox\\AND~1.rom\" \"know\\Utf.rom\"").result, CommandResult::Done);
  EXPECT_EQ(dir.read("know/Lower.rom"), "lower");
  EXPECT_EQ(dir.read("know/Upper.rom"), "upper");
  EXPECT_EQ(dir.read("know/Long.rom"), "long");
  EXPECT_EQ(dir.read("know/Utf.rom"), "utf8");
  // The whole tree is compared, so a stray or lost file fails the test. Folders appear with a
  // trailing slash and no content. LATE.ROM stays because no move named it, and temp.txt is
  // compared with itself, so only its presence counts.
  std::map<std::string, std::string> expected = {
      {"inbox/", ""}, {"inbox/LATE.ROM", "late"}, {"know/", ""}, {"know/Long.rom", "long"},
      {"know/Lower.rom", "lower"}, {"know/Upper.rom", "upper"}, {"know/Utf.rom", "utf8"},
      {"system/", ""}, {"system/temp.txt", dir.read("system/temp.txt")}};
  EXPECT_EQ(dir.snapshot(), expected);
}

TEST_F(Interpreter, ANewListingReplacesTheTable) {
  dir.write("inbox/Game Name Long.rom", "long");
  listInbox();
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAMENA~1"), "inbox/Game Name Long.rom");
  ::unlink("inbox/Game Name Long.rom");
  // Shortens to GAMENA~1 just as the deleted file did, since both begin with "Game Name". Were old
  // entries kept, the lookup would still lead to the file that is gone.
  dir.write("inbox/Game Name Other.rom", "other");
  listInbox();
  EXPECT_EQ(inboxFileForShortName(shortNames, "GAMENA~1"), "inbox/Game Name Other.rom");
}

// Each listing fills the table it is given and no other: a move follows the
// table it is handed, and one that never saw a listing takes the path as it
// is written.
TEST_F(Interpreter, EachListingFillsOnlyItsOwnTable) {
  dir.write("inbox/Game Name Long.rom", "long");
  // The file is renamed between the two listings, so the same short name means "Long" in this
  // table and "Other" in the second.
  ShortNameTable first;
  ASSERT_EQ(runCommand(ListingCommand{"system\\temp.txt"}, first).result, CommandResult::Done);
  ::rename("inbox/Game Name Long.rom", "inbox/Game Name Other.rom");
  ShortNameTable second;
  ASSERT_EQ(runCommand(ListingCommand{"system\\temp.txt"}, second).result, CommandResult::Done);
  EXPECT_EQ(inboxFileForShortName(first, "GAMENA~1"), "inbox/Game Name Long.rom");
  EXPECT_EQ(inboxFileForShortName(second, "GAMENA~1"), "inbox/Game Name Other.rom");
  // The display name is the real name without its extension; with an empty table the short name
  // itself is shown.
  EXPECT_EQ(imageDisplayName(second, "GAMENA~1").text, "Game Name Other");
  EXPECT_EQ(imageDisplayName(ShortNameTable{}, "GAMENA~1").text, "GAMENA~1");

  // The two failing moves must leave the file alone: the third, with the right table, still finds
  // it and carries its bytes over.
  EXPECT_EQ(runCommand(MoveCommand{"inbox\\GAMENA~1.rom", "know\\Old.rom"}, first).result,
            CommandResult::SystemError);  // the file it named is gone
  EXPECT_EQ(runCommand(MoveCommand{"inbox\\GAMENA~1.rom", "know\\New.rom"}, ShortNameTable{}).result,
            CommandResult::SystemError);  // no listing: a file named GAMENA~1.rom
  EXPECT_EQ(runCommand(MoveCommand{"inbox\\GAMENA~1.rom", "know\\New.rom"}, second).result,
            CommandResult::Done);
  EXPECT_EQ(dir.read("know/New.rom"), "long");
}

// A parsed move is the line's move: literal paths, no quotes needed, the
// same names on disk as the quoted line gives.
TEST_F(Interpreter, AParsedMoveIsTheLinesMove) {
  dir.write("inbox/Game Name Long.rom", "long");
  dir.write("inbox/GAME1.rom", "one");
  listInbox();
  // The byte A4 is code page 437 and reaches the disk as the UTF-8 pair C3 B1, as it does for a
  // quoted line.
  EXPECT_EQ(runCommand(MoveCommand{"inbox\\GAMENA~1.rom", "know\\A b;\xA4.rom"}, shortNames).result,
            CommandResult::Done);
  // Refused because the first move already made this file with other bytes ("long" against "one").
  // That is the proof that both forms lead to the same name on disk; a different name would have
  // given Done.
  EXPECT_EQ(run("MOVE /Y \"inbox\\GAME1.rom\" \"know\\A b;\xA4.rom\"").result,
            CommandResult::DifferentTargetExists);
  EXPECT_EQ(dir.read("know/A b;\xC3\xB1.rom"), "long");
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), "one");
}

TEST(InterpreterFailure, AParsedCommandWithAnEmptyPathPartEndsTheRun) {
  // These commands never pass through the parser, so runCommand has to refuse an empty part by
  // itself: here the one between two backslashes, then the one before a leading backslash. The
  // address is that of a malformed MOVE line.
  for (const MoveCommand& move :
       {MoveCommand{"inbox\\\\GAME1.rom", "know\\x.rom"}, MoveCommand{"inbox\\GAME1.rom", "\\x.rom"}}) {
    std::string report = testing::reportOf([&] { (void)runCommand(move, ShortNameTable{}); });
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "Illegal function call in module KARTUVO  at address 0108:0007")
        << move.from << " " << move.to;
  }
}

// ---- move outcomes -------------------------------------------------------------------

TEST_F(Interpreter, MoveOutcomes) {
  // The steps build on each other: each starts from the know/Name.rom or inbox/GAME1.rom that the
  // one before left, so their order matters.
  const std::string move = "MOVE /Y \"inbox\\GAME1.rom\" \"know\\Name.rom\"";
  dir.write("inbox/GAME1.rom", "image");
  CommandOutcome done = run(move);
  EXPECT_EQ(done.result, CommandResult::Done);
  EXPECT_EQ(dir.read("know/Name.rom"), "image");

  dir.write("inbox/GAME1.rom", "image");  // a second copy of the same image
  // With equal bytes the target stays as it is and only the source is removed, which ends the same
  // as replacing it.
  EXPECT_EQ(run(move).result, CommandResult::Done);
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.read("know/Name.rom"), "image");

  dir.write("inbox/GAME1.rom", "other image");
  // With different bytes nothing may change on either side, so both files are read again.
  CommandOutcome kept = run(move);
  EXPECT_EQ(kept.result, CommandResult::DifferentTargetExists);
  EXPECT_EQ(dir.read("know/Name.rom"), "image");
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), "other image");

  ::unlink("know/Name.rom");
  ::rmdir("know");
  // The target's folder is gone, which has to show as ENOENT with the source still in its place.
  CommandOutcome missing = run(move);
  EXPECT_EQ(missing.result, CommandResult::SystemError);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), "other image");
}

// ---- copy and attrib -------------------------------------------------------------------

TEST_F(Interpreter, CopyReplacesTheTarget) {
  dir.write("system/msx.dat", std::string(224, 'r'));
  dir.write("system/msx.da0", "stale");
  EXPECT_EQ(run("copy system\\msx.dat system\\msx.da0").result, CommandResult::Done);
  EXPECT_EQ(dir.read("system/msx.da0"), std::string(224, 'r'));
  // Shorter than the 224 bytes it is copied over, so the exact comparison also shows that no tail
  // of the old target is left.
  dir.write("system/msx.da0", std::string(112, 's'));
  EXPECT_EQ(run("COPY system\\msx.da0 system\\msx.dat").result, CommandResult::Done);
  EXPECT_EQ(dir.read("system/msx.dat"), std::string(112, 's'));
  // The same line runs twice: first without its source, which is an error of the system and not a
  // refused line, then with it. The ";" and ">" are part of the names.
  EXPECT_EQ(run("copy \"system\\a b;c.dat\" \"system\\d>e.dat\"").result,
            CommandResult::SystemError);
  dir.write("system/a b;c.dat", "odd");
  EXPECT_EQ(run("copy \"system\\a b;c.dat\" \"system\\d>e.dat\"").result, CommandResult::Done);
  EXPECT_EQ(dir.read("system/d>e.dat"), "odd");
  CommandOutcome missing = run("copy system\\none.dat system\\msx.dat");
  EXPECT_EQ(missing.result, CommandResult::SystemError);
  EXPECT_EQ(missing.error, ENOENT);
  // A copy that fails for want of a source must leave the old target whole.
  EXPECT_EQ(dir.read("system/msx.dat"), std::string(112, 's'));
}

TEST_F(Interpreter, AttribGivesWritePermissionBack) {
  dir.write("inbox/a.rom", "a");
  dir.write("inbox/B.ROM", "b");
  dir.write("inbox/c.txt", "c");
  // All three start read-only for everyone; the .txt file is there to show that attrib keeps to
  // the images.
  for (const char* name : {"inbox/a.rom", "inbox/B.ROM", "inbox/c.txt"}) ::chmod(name, 0444);
  EXPECT_EQ(run("attrib -h -r inbox\\*.rom").result, CommandResult::Done);
  struct stat st;
  ASSERT_EQ(::stat("inbox/a.rom", &st), 0);
  // Only the owner's write bit is added: 0444 with 0200 is 0644. The mask 0777 drops the file type
  // bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat("inbox/B.ROM", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat("inbox/c.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // Nothing is left to change here, which still counts as done; a missing folder, below, does not.
  EXPECT_EQ(run("ATTRIB -R -H INBOX\\*.ROM").result, CommandResult::Done);
  ::unlink("inbox/a.rom");
  ::unlink("inbox/B.ROM");
  ::unlink("inbox/c.txt");
  ::rmdir("inbox");
  EXPECT_EQ(run("attrib -h -r inbox\\*.rom").result, CommandResult::SystemError);
}

}  // namespace
}  // namespace kartuvo

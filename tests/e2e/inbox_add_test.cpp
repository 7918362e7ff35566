// -ADD: the signatures of short images, the first match, the naming dialogue
// with its answers and duplicates, records that later images of the same run
// see, and images that cannot be read or went away.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

// Expected text from the notice up to the answered prompt. The last line end belongs to the
// answer, not the question: a run whose input has ended at the prompt prints none, and the typed
// text itself does not show in redirected output.
std::string notice(bool english, const std::string& baseName) {
  if (english)
    return "The ROM " + baseName +
           " is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
  return "La ROM " + baseName +
         " no se encuentra en la base de datos\nDale un nombre o presiona ENTER para seguir\n"
         "Nombre de la ROM ? \n";
}

// The dialogue of a variant: an image with the signature of a record whose
// bytes it does not have.
std::string variantNotice(bool english, const std::string& baseName, const std::string& resembled) {
  if (english)
    return "The ROM " + baseName + " resembles " + resembled +
           " but differs\nType a new name or press ENTER to skip\nROM name? \n";
  return "La ROM " + baseName + " se parece a " + resembled +
         " pero es distinta\nDale un nombre o presiona ENTER para seguir\nNombre de la ROM ? \n";
}

// Comes straight after an answered notice and is followed by the whole notice again. The tests
// compare output byte for byte, so the wording, odd spelling included, has to stay exactly as the
// program prints it.
std::string duplicate(bool english) {
  if (english) return "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n";
  return "Ya existe una ROM con ese nombre en la base de datos\nDale otro nombre por favor\n\n";
}

// The leading line end gives the blank line that sets the ending apart from the last image's text.
std::string jobDone(bool english) { return english ? "\nJob done\n" : "\nProceso terminado\n"; }

TEST(AddRoms, NamesAnUnknownImageInBothLanguages) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    TempDir dir;
    dir.makeCatalogue(english);
    std::string image = imageBytes(16384, 1);
    std::string known = imageBytes(8192, 2);
    putImage(dir, "game1.rom", image);
    putImage(dir, "game2.rom", known);
    std::string old = record(signatureOf(known), " Known~One~");
    dir.write("system/msx.dat", old);
    RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Super Game (Demo)\n"));
    EXPECT_EQ(run.status, 0);
    // A known image shows its stored name as it is, leading blank and "~" included.
    std::string found = english ? " Known~One~ found ...\n" : " Known~One~ encontrada ...\n";
    EXPECT_EQ(run.out, crlf(scanScreen(english, 1, 2) + notice(english, "GAME1") + found + jobDone(english) +
                            closingSummary(english, 2)));
    std::string database = old + record(signatureOf(image), "Super_Game__Demo_");
    ASSERT_EQ(database.size(), 224u);
    auto expected = catalogueFiles(english, database,
                                   listingText({{"GAME1", "game1.rom", 16384}, {"GAME2", "game2.rom", 8192}}),
                                   imageList({"GAME1", "GAME2"}));
    expected["inbox/"] = "";
    expected["inbox/game1.rom"] = image;
    expected["inbox/game2.rom"] = known;
    // The new record's line, then the line the known record learns.
    expected["system/hashes.txt"] = hashLine(image, "Super_Game__Demo_") + hashLine(known, " Known~One~");
    EXPECT_EQ(dir.snapshot(), expected);
  }
}

// Sample k takes the bytes from offset 255, 1023, 2047 or 8191 that the
// image has, at most 16, and zero bytes after them.
TEST(AddRoms, ShortImagesAreSampledWithZeroBytes) {
  TempDir dir;
  dir.makeCatalogue(true);
  struct Image {
    const char* file;
    const char* shortName;
    std::size_t size;
  };
  const Image images[] = {{"a0.rom", "A0", 0},           {"a100.rom", "A100", 100},
                          {"a255.rom", "A255", 255},     {"a9999.rom", "A9999", 20000},
                          {"b1024.rom", "B1024", 1024},  {"b2048.rom", "B2048", 2048},
                          {"b4096.rom", "B4096", 4096},  {"b8192.rom", "B8192", 8192},
                          {"b8207.rom", "B8207", 8207}};
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < std::size(images); ++i) {
    contents.push_back(imageBytes(images[i].size, static_cast<unsigned>(i + 10)));
    putImage(dir, images[i].file, contents.back());
  }
  const std::string& i1024 = contents[4];
  const std::string& i8192 = contents[7];
  const std::string& i8207 = contents[8];
  // The sampling rule spelled out for three sizes, so the helper is checked too.
  EXPECT_EQ(signatureOf(i1024), i1024.substr(255, 16) + i1024.substr(1023, 1) + std::string(47, '\0'));
  EXPECT_EQ(signatureOf(i8192), i8192.substr(255, 16) + i8192.substr(1023, 16) + i8192.substr(2047, 16) +
                                    i8192.substr(8191, 1) + std::string(15, '\0'));
  EXPECT_EQ(signatureOf(i8207).substr(48), i8207.substr(8191, 16));

  std::string near8207 = signatureOf(i8207);
  near8207[63] = static_cast<char>(near8207[63] ^ 1);
  std::string database = record(near8207, "Near_8207") + record(std::string(64, '\0'), "Zeros") +
                         record(signatureOf(contents[3]), "Size_20000") +
                         record(signatureOf(i1024), "Size_1024") +
                         record(signatureOf(contents[5]), "Size_2048") +
                         record(signatureOf(contents[6]), "  Size~4096~") +
                         record(signatureOf(i8192), "Size_8192") + record(signatureOf(i8207), "Size_8207") +
                         record(std::string(64, '\0'), "Zeros_Again");
  dir.write("system/msx.dat", database);

  // The three images up to 255 bytes all have the signature of zero bytes:
  // the first is the first record's, the second the next record's without
  // an SHA-1, the third a variant (skipped here).
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("\n"));
  EXPECT_EQ(run.status, 0);
  // The leading blanks of a stored name are shown; only the trailing ones go.
  EXPECT_EQ(run.out, crlf(scanScreen(true, 9, 9) + "Zeros found ...\nZeros_Again found ...\n" +
                          variantNotice(true, "A255", "Zeros") + "Size_20000 found ...\n"
                          "Size_1024 found ...\nSize_2048 found ...\n  Size~4096~ found ...\n"
                          "Size_8192 found ...\nSize_8207 found ...\n" +
                          jobDone(true) + closingSummary(true, 9)));
  EXPECT_EQ(dir.read("system/msx.dat"), database);
  EXPECT_EQ(dir.read("system/hashes.txt"),
            hashLine(contents[0], "Zeros") + hashLine(contents[1], "Zeros_Again") +
                hashLine(contents[3], "Size_20000") + hashLine(i1024, "Size_1024") +
                hashLine(contents[5], "Size_2048") + hashLine(contents[6], "  Size~4096~") +
                hashLine(i8192, "Size_8192") + hashLine(i8207, "Size_8207"));
  EXPECT_EQ(dir.read("system/roms.txt"),
            imageList({"A0", "A100", "A255", "A9999", "B1024", "B2048", "B4096", "B8192", "B8207"}));
  for (std::size_t i = 0; i < std::size(images); ++i)
    EXPECT_EQ(dir.read(std::string("inbox/") + images[i].file), contents[i]);
}

TEST(AddRoms, ARecordAddedInTheRunIsFoundForLaterImages) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string first = imageBytes(16384, 1);
  std::string other = imageBytes(32768, 2);
  // b.rom agrees with a.rom in the sampled bytes only: a variant of the
  // record a.rom gets, asked a name of its own; the resembled record's name
  // is refused like any taken name. d.rom is a.rom's copy: a.rom's record.
  std::string twin = first;
  twin[5] = static_cast<char>(twin[5] ^ 0x55);
  putImage(dir, "a.rom", first);
  putImage(dir, "b.rom", twin);
  putImage(dir, "c.rom", other);
  putImage(dir, "d.rom", first);
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Alpha\nAlpha\nAlpha Hack\nBeta\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 4) + notice(true, "A") + variantNotice(true, "B", "Alpha") +
                          duplicate(true) + variantNotice(true, "B", "Alpha") + notice(true, "C") +
                          "Alpha found ...\n" + jobDone(true) + closingSummary(true, 3)));
  EXPECT_EQ(run.err, "kartuvo: \"Alpha\" is already in the catalogue\n");
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(first), "Alpha") +
                                            record(signatureOf(first), "Alpha_Hack") +
                                            record(signatureOf(other), "Beta"));
  EXPECT_EQ(dir.read("system/hashes.txt"),
            hashLine(first, "Alpha") + hashLine(twin, "Alpha_Hack") + hashLine(other, "Beta"));
}

TEST(AddRoms, ExitWordStopsAtOnceAndKeepsEarlierRecords) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2), c = imageBytes(16384, 3);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  putImage(dir, "c.rom", c);
  // "!q" is the answer for b.rom. Nothing is stored for it, c.rom gets no notice and "Never" stays
  // unused, yet the run ends normally with status 0. Only the small letter does this; AnswerRules
  // stores "!Q" as a name.
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("First\n!q\nNever\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 3) + notice(true, "A") + notice(true, "B") + jobDone(true) +
                          closingSummary(true, 1)));
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "First"));
}

// The last answer of a file without a final line end is an answer like the
// others; an input that has ended gives none, and the run stops there.
TEST(AddRoms, ALastAnswerWithoutItsLineEndCounts) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Alpha\nMusic"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 2) + notice(true, "A") + notice(true, "B") + jobDone(true) +
                          closingSummary(true, 2)));
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "Alpha") + record(signatureOf(b), "Music"));

  // Without this both images would be found by the records of the first run and no question would
  // be asked.
  std::filesystem::remove(dir.at("system/msx.dat"));
  // The CR before the line end is not part of the name, which is checked below as plain "Alpha".
  // There is no second answer, so the prompt for b.rom meets the end of the input.
  run = runKartuvo(dir, {"-ADD"}, inboxOptions("Alpha\r\n"));
  EXPECT_EQ(run.status, 1);
  std::string asked = crlf(scanScreen(true, 0, 2) + notice(true, "A") + notice(true, "B"));
  asked.resize(asked.size() - 2);  // the prompt gets no answer, so no line end of its own
  EXPECT_EQ(run.out, asked + fatalReport("Input past end of file", "0105:0001"));
  // A record is already in the file before the next image is asked about, so the failed run keeps
  // it.
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "Alpha"));
}

// Quotes keep the blanks at both ends and let a comma into the answer, which unquoted would reject
// the line. The quotes are dropped and the forbidden characters replaced afterwards: two
// backslashes give "g__h", and the nine signs from "+" to ")" give nine underscores.
TEST(AddRoms, AnswerRules) {
  const std::string name48(48, 'M');
  const struct {
    const char* what;
    std::string input;
    unsigned notices;       // how often the dialogue is shown
    std::string storedName; // the name field of the new record
  } cases[] = {
      {"capital Q is a name", "!Q\n", 1, "!Q"},
      {"48 bytes fill the field", name48 + "\n", 1, name48},
      {"49 bytes ask again", std::string(49, 'N') + "\n" + name48 + "\n", 2, name48},
      {"quoted blanks stay and are cleaned", "\"  Alpha  \"\n", 1, "__Alpha__"},
      {"forbidden characters become _", "\"a,b;c.d:e*f/g\\\\h+{}[]|?()\"\n", 1, "a_b_c_d_e_f_g__h" + std::string(9, '_')},
      {"~ and code page 437 bytes stay", "My Game~Demo~ A\xA4o\n", 1, "My_Game~Demo~_A\xA4o"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.makeCatalogue(true);
    std::string image = imageBytes(16384, 7);
    putImage(dir, "a.rom", image);
    RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions(c.input));
    EXPECT_EQ(run.status, 0);
    std::string dialogue;
    // An answer that is too long brings the whole notice back with no message of its own, so 49
    // bytes followed by 48 show it twice.
    for (unsigned i = 0; i < c.notices; ++i) dialogue += notice(true, "A");
    EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 1) + dialogue + jobDone(true) + closingSummary(true, 1)));
    EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(image), c.storedName));
  }
}

TEST(AddRoms, RejectedLineIsAskedAgainWithoutTheNotice) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string image = imageBytes(16384, 7);
  putImage(dir, "a.rom", image);
  // The comma outside quotes rejects the whole line, so "Game" is not taken from it. The second
  // line is what names the image.
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Game, Demo\nGame\n"));
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 1) + notice(true, "A") + "\nRedo from start\nROM name? \n" +
                          jobDone(true) + closingSummary(true, 1)));
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(image), "Game"));
}

TEST(AddRoms, SameNamesAreRefusedUntilANewOne) {
  for (bool english : {true, false}) {
    TempDir dir;
    dir.makeCatalogue(english);
    // Signatures of one repeated letter do not match the image, so these records count only for
    // their names.
    std::string old = record(std::string(64, 'x'), "ALPHA") + record(std::string(64, 'y'), "Game_1");
    dir.write("system/msx.dat", old);
    std::string image = imageBytes(16384, 3);
    putImage(dir, "a.rom", image);
    // "alpha" equals "ALPHA" because case is ignored. "Game 1" is cleaned to "Game_1" before the
    // test and so is refused as well. "alpha_" is one character longer and is accepted, as typed.
    RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("alpha\nGame 1\nalpha_\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf(scanScreen(english, 2, 1) + notice(english, "A") + duplicate(english) +
                            notice(english, "A") + duplicate(english) + notice(english, "A") +
                            jobDone(english) + closingSummary(english, 3)));
    EXPECT_EQ(dir.read("system/msx.dat"), old + record(signatureOf(image), "alpha_"));
  }
}

// A name given earlier in the run is refused for a later image too.
TEST(AddRoms, ANameAddedInTheRunIsADuplicateLater) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  // "TWIN" is refused for b.rom because of the "Twin" stored for a.rom moments before; "Twin_2"
  // then answers the repeated notice for the same image.
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Twin\nTWIN\nTwin_2\n"));
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 2) + notice(true, "A") + notice(true, "B") + duplicate(true) +
                          notice(true, "B") + jobDone(true) + closingSummary(true, 2)));
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "Twin") + record(signatureOf(b), "Twin_2"));
}

// The same-name test compares the whole 48-byte fields: a stored field with
// a leading blank, or filled with zero bytes in place of blanks, is not the
// name typed without them, whatever the case; the one field that is the
// typed name with its blank fill is refused.
TEST(AddRoms, SameNameComparesTheWholeStoredField) {
  TempDir dir;
  dir.makeCatalogue(true);
  // Built by hand to control the fill: 64 + 3 + 45 bytes make the 112 of a full record, with zero
  // bytes after the name.
  std::string zeroFilled = std::string(64, 'z') + "Nul" + std::string(45, '\0');
  std::string old = record(std::string(64, 'x'), " Lead") + zeroFilled + record(std::string(64, 'y'), "Tab\tx") +
                    record(std::string(64, 'w'), "Plain");
  dir.write("system/msx.dat", old);
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2), c = imageBytes(16384, 3);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  putImage(dir, "c.rom", c);
  // "lead" differs from " Lead" by the blank and "NUL" from "Nul" by its fill, so a.rom and b.rom
  // take them. "plain" matches "Plain" and is refused, and c.rom takes "Tab_x", since the stored
  // field has a tab where this has "_".
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("lead\nNUL\nplain\nTab_x\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 4, 3) + notice(true, "A") + notice(true, "B") + notice(true, "C") +
                          duplicate(true) + notice(true, "C") + jobDone(true) + closingSummary(true, 7)));
  EXPECT_EQ(dir.read("system/msx.dat"), old + record(signatureOf(a), "lead") + record(signatureOf(b), "NUL") +
                                            record(signatureOf(c), "Tab_x"));
}

TEST(AddRoms, EnterEverywhereLeavesTheDatabaseAsItWas) {
  TempDir dir;
  dir.makeCatalogue(true);
  // One record and a partial one after it: nothing may touch either.
  std::string database = record(std::string(64, 'k'), "Known") + std::string(50, 'p');
  dir.write("system/msx.dat", database);
  for (unsigned i = 1; i <= 3; ++i) putImage(dir, "img" + std::to_string(i) + ".rom", imageBytes(9000, i));
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("\n\n\n"));
  // The file holds 112 + 50 bytes and counts as 1 record both at the scan and at the close.
  EXPECT_EQ(run.out, crlf(scanScreen(true, 1, 3) + notice(true, "IMG1") + notice(true, "IMG2") +
                          notice(true, "IMG3") + jobDone(true) + closingSummary(true, 1)));
  EXPECT_EQ(dir.read("system/msx.dat"), database);
}

// A partial record at the end is ignored by the lookup and replaced by the
// new record, which stays on the 112-byte grid.
TEST(AddRoms, AppendingAfterAPartialRecordKeepsTheGrid) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string image = imageBytes(16384, 4);
  std::string known = record(std::string(64, 'k'), "Known");
  // The partial record starts with the image's signature: it must not match.
  dir.write("system/msx.dat", known + signatureOf(image).substr(0, 60));
  putImage(dir, "a.rom", image);
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("Fresh\n"));
  EXPECT_EQ(run.out,
            crlf(scanScreen(true, 1, 1) + notice(true, "A") + jobDone(true) + closingSummary(true, 2)));
  // The 60 leftover bytes are gone: the new record starts at offset 112 and the file ends at 224.
  EXPECT_EQ(dir.read("system/msx.dat"), known + record(signatureOf(image), "Fresh"));
}

TEST(AddRoms, AnImageThatCannotBeReadEndsTheRun) {
  const struct {
    std::string faults;
    std::string report;
  } cases[] = {
      {"open@inbox/b.rom=EACCES", fatalReport("Path/File access error", "0302:0001")},
      {"read@inbox/b.rom=EIO", fatalReport("Device I/O error", "0302:0002")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    TempDir dir;
    dir.makeCatalogue(true);
    std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
    putImage(dir, "a.rom", a);
    putImage(dir, "b.rom", b);
    RunOptions options = inboxOptions("Alpha\nBeta\n");
    options.faulty = true;
    options.faults = c.faults;
    RunResult run = runKartuvo(dir, {"-ADD"}, options);
    EXPECT_EQ(run.status, 1);
    // Every image is read before the first is judged: the run stops before
    // anything is asked or written.
    EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 2)) + c.report);
    EXPECT_EQ(dir.read("system/msx.dat"), "");
    EXPECT_FALSE(dir.exists("system/hashes.txt"));
    EXPECT_EQ(dir.read("inbox/b.rom"), b);
  }
}

TEST(AddRoms, AFailedAppendLeavesTheDatabaseWhole) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string known = record(std::string(64, 'k'), "Known");
  dir.write("system/msx.dat", known);
  putImage(dir, "a.rom", imageBytes(16384, 1));
  RunOptions options = inboxOptions("Alpha\n");
  options.faulty = true;
  // The fault strikes after the name has been accepted, while the record is being written. The
  // file must then hold the old record alone, without a piece of the new one.
  options.faults = "write@msx.dat=ENOSPC";
  RunResult run = runKartuvo(dir, {"-ADD"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 1, 1) + notice(true, "A")) + fatalReport("Disk full", "0303:0005"));
  EXPECT_EQ(dir.read("system/msx.dat"), known);
}

// An image removed while the user types is reported, never created again,
// and the run goes on with the next one.
TEST(AddRoms, AnImageThatWentAwayIsPassedOver) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string a = imageBytes(16384, 1), c = imageBytes(16384, 3);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", imageBytes(16384, 2));
  putImage(dir, "c.rom", c);
  // A terminal session is needed here, because the file has to disappear while the program waits
  // at its prompt.
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  // Once the prompt for a.rom shows, the scan has already listed b.rom; removing the file earlier
  // could mean it was never listed.
  ASSERT_TRUE(session.waitFor("ROM name? "));
  // On a terminal the name stands between the escape codes for bright white and reset, so the
  // plain text of notice() would not be found.
  EXPECT_NE(session.screen.find("The ROM \x1b[97mA\x1b[0m is not found in database"), std::string::npos)
      << session.screen;
  ASSERT_EQ(::unlink(dir.at("inbox/b.rom").c_str()), 0);
  session.send("Alpha\r");
  // Waiting for C before the next key makes sure that ENTER skips c.rom. No key is sent for b.rom,
  // since its message asks nothing.
  ASSERT_TRUE(session.waitFor("The ROM \x1b[97mC\x1b[0m is not found in database"));
  session.send("\r");
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_NE(session.screen.find("The ROM \x1b[97mB\x1b[0m is no longer in INBOX folder"), std::string::npos)
      << session.screen;
  EXPECT_FALSE(dir.exists("inbox/b.rom"));
  EXPECT_EQ(dir.read("inbox/a.rom"), a);
  EXPECT_EQ(dir.read("inbox/c.rom"), c);
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "Alpha"));
}

TEST(AddRoms, FoundNamesAreHighlightedOnATerminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string image = imageBytes(16384, 1);
  dir.write("system/msx.dat", record(signatureOf(image), "Alpha~Beta~"));
  putImage(dir, "a.rom", image);
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  // The image is known, so the program ends without any key being sent.
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_NE(session.screen.find("\x1b[97mAlpha~Beta~\x1b[0m found ..."), std::string::npos) << session.screen;
}

}  // namespace
}  // namespace kartuvo::testing

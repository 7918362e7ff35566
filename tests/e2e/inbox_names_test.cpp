// How -ADD and -RENAME name the images of inbox/: an image whose short name
// is an alias (PENGUI~1) by the real base name of its file, as its characters
// (code page 437 in a file and on a terminal without UTF-8, UTF-8 on a UTF-8
// terminal, "?" for what code page 437 lacks); an image with a short name of
// its own exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

const std::string kEnye = "\xC3\x91" "and\xC3\xBA";           // Ñandú in UTF-8
const std::string kEnye437 = "\xA5" "and\xA3";                // the same in code page 437
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";        // 日本: no such letters in code page 437

std::string notice(bool english, const std::string& name) {
  if (english)
    return "The ROM " + name + " is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
  return "La ROM " + name +
         " no se encuentra en la base de datos\nDale un nombre o presiona ENTER para seguir\nNombre de la ROM ? \n";
}

std::string gone(bool english, const std::string& name) {
  return english ? "The ROM " + name + " is no longer in INBOX folder\n"
                 : "La ROM " + name + " ya no esta en el directorio INBOX\n";
}

std::string unknown(bool english, const std::string& imageFile) {
  if (english) return "ROM " + imageFile + " unknow\nUse KARTUVO -ADD to add ROM to database\n\n";
  return "ROM " + imageFile + " no reconocida\nUsa KARTUVO -ADD para a\xA4" "adirla a la base de datos\n\n";
}

std::string notMoved(bool english, const std::string& imageFile) {
  if (english)
    return "ROM " + imageFile + " could not be moved\nA different file with that name already exists in KNOW folder\n\n";
  return "ROM " + imageFile + " no se ha podido mover\nYa existe un fichero distinto con ese nombre en KNOW\n\n";
}

// What a terminal got, its line ends (CR CR LF after the terminal's own
// mapping) written as \n.
std::string terminalLines(const std::string& screen) {
  std::string text;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (screen.compare(i, 3, "\r\r\n") == 0) {
      text += '\n';
      i += 2;
    } else {
      text += screen[i];
    }
  }
  return text;
}

// The answers typed at a terminal: each notice seen, then ENTER.
void skipEveryImage(PtySession& session, const std::vector<std::string>& notices) {
  for (const std::string& text : notices) {
    ASSERT_TRUE(session.waitFor(text)) << text << "\n" << session.screen;
    session.send("\r");
  }
}

TEST(ImageNames, AddNamesAliasedImagesByTheirRealNames) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string penguin = imageBytes(16384, 1), zelda = imageBytes(16384, 2), game = imageBytes(16384, 3),
              enye = imageBytes(16384, 4), nihon = imageBytes(16384, 5);
  putImage(dir, "Penguin Adventure.rom", penguin);
  putImage(dir, "Zelda Legend.rom", zelda);
  putImage(dir, "game1.rom", game);
  putImage(dir, kEnye + ".rom", enye);
  putImage(dir, kNihon + ".rom", nihon);
  RunOptions options = inboxOptions("Penguin\nGame\nBird\nJapan");
  options.faulty = true;
  options.faults = "open:r@Zelda=ENOENT";  // gone before its turn
  RunResult run = runKartuvo(dir, {"-ADD"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 0, 5) + notice(true, "Penguin Adventure") + gone(true, "Zelda Legend") +
                          notice(true, "GAME1") + notice(true, kEnye437) + notice(true, "??") +
                          "\nJob done\n" + closingSummary(true, 4)));
  std::string database = record(signatureOf(penguin), "Penguin") + record(signatureOf(game), "Game") +
                         record(signatureOf(enye), "Bird") + record(signatureOf(nihon), "Japan");
  auto expected = catalogueFiles(true, database,
                                 listingText({{"PENGUI~1", "Penguin Adventure.rom", 16384},
                                              {"ZELDAL~1", "Zelda Legend.rom", 16384},
                                              {"GAME1", "game1.rom", 16384},
                                              {"AND~1", kEnye + ".rom", 16384},
                                              {"ROM~1", kNihon + ".rom", 16384}}),
                                 imageList({"PENGUI~1", "ZELDAL~1", "GAME1", "AND~1", "ROM~1"}));
  expected["inbox/"] = "";
  expected["inbox/Penguin Adventure.rom"] = penguin;
  expected["inbox/Zelda Legend.rom"] = zelda;
  expected["inbox/game1.rom"] = game;
  expected["inbox/" + kEnye + ".rom"] = enye;
  expected["inbox/" + kNihon + ".rom"] = nihon;
  expected["system/hashes.txt"] =
      hashLine(penguin, "Penguin") + hashLine(game, "Game") + hashLine(enye, "Bird") + hashLine(nihon, "Japan");
  EXPECT_EQ(dir.snapshot(), expected);
}

// The unknown, could-not-be-moved and vanished lines of -RENAME; the move
// itself still goes through the short name.
TEST(ImageNames, RenameNamesAliasedImagesByTheirRealNames) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    TempDir dir;
    dir.makeCatalogue(english);
    dir.makeFolder("know");
    std::string penguin = imageBytes(16384, 1), game = imageBytes(16384, 2), enye = imageBytes(16384, 3),
                nihon = imageBytes(16384, 4), upper = imageBytes(16384, 5);
    putImage(dir, "Penguin Adventure.rom", penguin);
    putImage(dir, "ABC.rom", upper);
    putImage(dir, "abc.ROM", game);
    putImage(dir, kEnye + ".rom", enye);
    putImage(dir, kNihon + ".rom", nihon);
    std::string database = record(signatureOf(game), "Game") + record(signatureOf(enye), "Bird") +
                           record(signatureOf(nihon), "Japan");
    dir.write("system/msx.dat", database);
    dir.write("know/Bird.rom", "the user's own file");
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = "open:r@\xE6\x9C\xAC.rom=ENOENT";
    RunResult run = runKartuvo(dir, {"-RENAME"}, options);
    EXPECT_EQ(run.status, 1);
    std::string counts = english ? "\nJob done\n 1 renamed ROMS\n 2 unknow ROMS\n 1 ROMS not moved\n"
                                 : "\nProceso terminado\n 1 ROMS renombradas\n 2 ROMS desconocidas\n 1 ROMS no movidas\n";
    // ABC keeps its own name; abc.ROM, whose upper-cased name ABC took, is
    // named as "abc" (and moved).
    EXPECT_EQ(run.out, crlf(scanScreen(english, 3, 5) + unknown(english, "ABC.rom") +
                            unknown(english, "Penguin Adventure.rom") + "inbox/abc.ROM => know/Game.rom [ok]\n\n" +
                            notMoved(english, kEnye437 + ".rom") + gone(english, "??") + counts +
                            closingSummary(english, 3)));
    EXPECT_EQ(dir.read("know/Game.rom"), game);
    EXPECT_EQ(dir.read("know/Bird.rom"), "the user's own file");
    EXPECT_EQ(dir.read("inbox/" + kEnye + ".rom"), enye);
    EXPECT_EQ(dir.read("inbox/" + kNihon + ".rom"), nihon);
    EXPECT_EQ(dir.read("inbox/Penguin Adventure.rom"), penguin);
    EXPECT_FALSE(dir.exists("inbox/abc.ROM"));
    EXPECT_EQ(dir.read("system/roms.txt"), imageList({"ABC", "PENGUI~1", "ABC~1", "AND~1", "ROM~1"}));
  }
}

// The fit rule counts the characters of the real name, not its UTF-8 bytes:
// "The ROM " + 47 characters + " is not found in database" ends in column
// 80; one more character sends the rest of the line to the next row. A name
// of 72 characters (74 bytes) still fills the row after "The ROM ", one of
// 73 starts a row of its own.
TEST(ImageNames, FitRuleCountsTheCharactersOfTheRealName) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string fits = kEnye + std::string(42, 'a');   // 47 characters, 49 bytes
  std::string over = kEnye + std::string(43, 'b');   // 48 characters
  std::string full = kEnye + std::string(67, 'c');   // 72 characters: the rest of the row
  std::string longer = kEnye + std::string(68, 'd'); // 73 characters
  putImage(dir, fits + ".rom", imageBytes(16384, 1));
  putImage(dir, over + ".rom", imageBytes(16384, 2));
  putImage(dir, full + ".rom", imageBytes(16384, 3));
  putImage(dir, longer + ".rom", imageBytes(16384, 4));
  RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("\n\n\n\n"));
  EXPECT_EQ(run.status, 0);
  const std::string rest = "Type a new name or press ENTER to skip\nROM name? \n";
  EXPECT_EQ(run.out,
            crlf(scanScreen(true, 0, 4) + "The ROM " + kEnye437 + std::string(42, 'a') +
                 " is not found in database\n" + rest + "The ROM " + kEnye437 + std::string(43, 'b') +
                 "\n is not found in database\n" + rest + "The ROM " + kEnye437 + std::string(67, 'c') +
                 "\n is not found in database\n" + rest + "The ROM \n" + kEnye437 + std::string(68, 'd') +
                 "\n is not found in database\n" + rest + "\nJob done\n" + closingSummary(true, 0)));

  // A UTF-8 terminal breaks the same lines at the same places.
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  skipEveryImage(session, {"a\x1b[0m is not found", "b\x1b[0m\r\r\n is not found", "c\x1b[0m\r\r\n is not found",
                           "d\x1b[0m\r\r\n is not found"});
  EXPECT_EQ(session.waitExit(), 0);
  std::string shown = terminalLines(session.screen);
  EXPECT_NE(shown.find("The ROM \x1b[97m" + kEnye + std::string(42, 'a') + "\x1b[0m is not found in database\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("The ROM \x1b[97m" + kEnye + std::string(43, 'b') + "\x1b[0m\n is not found in database\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("The ROM \x1b[97m" + kEnye + std::string(67, 'c') + "\x1b[0m\n is not found"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("The ROM \x1b[97m\n" + kEnye + std::string(68, 'd') + "\x1b[0m\n is not found"),
            std::string::npos)
      << shown;
}

// On a UTF-8 terminal the real names show as they are, wide characters two
// columns each: 24 of them and "The ROM " leave no room for the rest of the
// line, which a file (where each is one "?") still holds on the same row.
TEST(ImageNames, Utf8TerminalShowsTheCharacters) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += kNihon;  // 24 characters, 48 columns
  putImage(dir, "Penguin Adventure.rom", imageBytes(16384, 1));
  putImage(dir, "game1.rom", imageBytes(16384, 2));
  putImage(dir, kEnye + ".rom", imageBytes(16384, 3));
  putImage(dir, kNihon + ".rom", imageBytes(16384, 4));
  putImage(dir, wide + ".rom", imageBytes(16384, 5));
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  skipEveryImage(session, {"\x1b[97mPenguin Adventure\x1b[0m is not found in database",
                           "\x1b[97mGAME1\x1b[0m is not found in database",
                           "\x1b[97m" + kEnye + "\x1b[0m is not found in database",
                           "\x1b[97m" + kNihon + "\x1b[0m is not found in database",
                           "\x1b[97m" + wide + "\x1b[0m\r\r\n is not found in database"});
  EXPECT_EQ(session.waitExit(), 0);

  RunResult file = runKartuvo(dir, {"-ADD"}, inboxOptions("\n\n\n\n\n"));
  EXPECT_NE(file.out.find("The ROM " + std::string(24, '?') + " is not found in database\r\n"), std::string::npos)
      << file.out;
}

// A terminal whose locale is not UTF-8 gets the code page 437 bytes, as for
// every other text.
TEST(ImageNames, OtherTerminalsGetCodePage437) {
  TempDir dir;
  dir.makeCatalogue(true);
  putImage(dir, kEnye + ".rom", imageBytes(16384, 1));
  putImage(dir, kNihon + ".rom", imageBytes(16384, 2));
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}, {"LANG", "C"}, {"LC_ALL", "C"}});
  skipEveryImage(session, {"\x1b[97m" + kEnye437 + "\x1b[0m is not found in database",
                           "\x1b[97m??\x1b[0m is not found in database"});
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_EQ(session.screen.find(kEnye), std::string::npos);
}

}  // namespace
}  // namespace kartuvo::testing

// Standard input at a terminal, standard output into a file: before each
// prompt the terminal shows the last five lines at most printed since the
// previous prompt, then the prompt and the typing; the file gets exactly the
// program's bytes (the prompt and the line end after the answer, never the
// typed characters, colours or cursor moves).
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "e2e/inbox_support.h"
#include "support/screen_model.h"
#include "support/screen_watch.h"

namespace kartuvo::testing {
namespace {

constexpr const char* kHint = "or press ENTER to continue without rename ROM";

// The program on a pseudo-terminal with its standard output in a file.
struct RedirectedSession {
  std::string outPath;
  std::unique_ptr<PtySession> session;
  ScreenModel vt;
  std::size_t fed = 0;

  RedirectedSession(const TempDir& dir, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env = {}, int columns = 80)
      : vt(25, columns) {
    outPath = dir.path + ".out";
    PtyOptions options;
    options.columns = columns;
    options.env = env;
    options.outputFile = outPath;
    session = std::make_unique<PtySession>(dir, args, options);
  }
  ~RedirectedSession() { ::unlink(outPath.c_str()); }

  bool waitUntil(const std::function<bool()>& done) {
    return feedScreenUntil(*session, vt, fed, done);
  }

  // The terminal's rows from the top, the cursor right after the last one.
  bool shows(const std::vector<std::string>& rows) {
    std::vector<std::string> trimmed = rows;
    for (std::string& row : trimmed)
      while (!row.empty() && row.back() == ' ') row.pop_back();
    return waitUntil([&] {
      return vt.rowsFrom(0) == trimmed && vt.row == static_cast<int>(rows.size()) - 1 &&
             vt.column == static_cast<int>(rows.back().size());
    });
  }

  std::string describe() const {
    std::string text = "the terminal shows:\n";
    for (const std::string& row : vt.rowsFrom(0)) text += "[" + row + "]\n";
    return text;
  }

  int finish() {
    int status = session->waitExit(10000);
    vt.feed(session->screen.substr(fed));
    fed = session->screen.size();
    return status;
  }

  std::string out() const {
    FILE* file = std::fopen(outPath.c_str(), "rb");
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
  }
};

const std::string kEditHeader = "ROMS on database: 1 \n\nInput ROM's name to edit   ( !q to exit )\n";

// -EDIT: the lines before each prompt, a catalogue name with a control byte
// and a code page 437 letter shown as their symbols in UTF-8, the editing
// keys (a refused one rings on the terminal only).
TEST(PromptWithRedirectedOutput, TheTerminalShowsWhatWasPrintedAndTheTyping) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string name = "Espa\xa4ol\x01";
  dir.write("system/msx.dat", databaseBytes({name}));
  RedirectedSession run(dir, {"-EDIT"});
  std::vector<std::string> rows = {"ROMS on database: 1", "", "Input ROM's name to edit   ( !q to exit )", "> "};
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("esp\r");
  rows.back() = "> esp";
  std::string request = "Type a new ROM name for Espa\xc3\xb1ol\xe2\x98\xba" + std::string(kHint);
  rows.insert(rows.end(), {"", "Searching .", request, "> "});
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("Nuevo \xc3\xb1x\x1b[A\x7f\x1b[H\x1b[2~Un \r");
  EXPECT_EQ(run.finish(), 0);
  rows.back() = "> Un Nuevo \xc3\xb1";
  EXPECT_EQ(run.vt.rowsFrom(0), rows) << run.describe();
  EXPECT_EQ(run.vt.bells, 1);
  EXPECT_EQ(run.out(), crlf(kEditHeader + "> \n\nSearching .\nType a new ROM name for " + name + kHint +
                            "\n> \n\nSearching \n\nDone\n") +
                           closingSummary("ROMS on database: 1 "));
  EXPECT_EQ(dir.read("system/msx.dat").substr(64, 48), nameField("Un_Nuevo_\xa4"));
}

// Without a UTF-8 locale the terminal gets the code page 437 bytes, with
// every control byte shown as "?".
TEST(PromptWithRedirectedOutput, WithoutUtf8TheTerminalGetsCodePage437) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string name = "Espa\xa4ol\x01";
  dir.write("system/msx.dat", databaseBytes({name}));
  RedirectedSession run(dir, {"-EDIT"}, {{"LANG", "C"}, {"LC_ALL", "C"}});
  ASSERT_TRUE(run.waitUntil([&] { return run.vt.rowText(run.vt.row) == ">"; })) << run.describe();
  run.session->send("esp\r");
  ASSERT_TRUE(run.waitUntil([&] { return run.session->screen.find(kHint) != std::string::npos; }));
  run.session->send("\r");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(run.vt.rowText(6), "Type a new ROM name for Espa\xa4ol?" + std::string(kHint)) << run.describe();
  EXPECT_EQ(run.vt.rowText(7), ">");
}

// On a terminal of 40 columns the shown lines wrap at its width, and the
// line typed after the prompt is laid out from where the prompt ends.
TEST(PromptWithRedirectedOutput, ANarrowTerminalWrapsTheShownLinesAndTheLine) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Old"}));
  RedirectedSession run(dir, {"-EDIT"}, {}, 40);
  ASSERT_TRUE(run.waitUntil([&] { return run.vt.rowText(run.vt.row) == ">"; })) << run.describe();
  run.session->send("old\r");
  std::string request = "Type a new ROM name for Old" + std::string(kHint);
  std::vector<std::string> rows = {"ROMS on database: 1",
                                   "",
                                   "Input ROM's name to edit   ( !q to exit",
                                   ")",
                                   "> old",
                                   "",
                                   "Searching .",
                                   request.substr(0, 40),
                                   request.substr(40),
                                   "> "};
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  std::string typed(45, 'n');
  run.session->send(typed + "\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x7f\x7f");
  rows.back() = "> " + std::string(38, 'n');
  rows.push_back(std::string(5, 'n'));
  ASSERT_TRUE(run.waitUntil([&] {
    return run.vt.rowsFrom(0) == rows && run.vt.row == 9 && run.vt.column == 38;
  })) << run.describe();
  run.session->send("\r");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(run.out(), crlf(kEditHeader + "> \n\nSearching .\n" + request + "\n> \n\nSearching \n\nDone\n") +
                           closingSummary("ROMS on database: 1 "));
  EXPECT_EQ(dir.read("system/msx.dat").substr(64, 48), nameField(std::string(43, 'n')));
}

// A resize at the prompt draws the prompt's row and the line again at the
// new width; the lines shown above it stay as the terminal keeps them.
TEST(PromptWithRedirectedOutput, AResizeDrawsThePromptAndTheLineAgain) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Old"}));
  RedirectedSession run(dir, {"-EDIT"});
  ASSERT_TRUE(run.waitUntil([&] { return run.vt.rowText(run.vt.row) == ">"; })) << run.describe();
  run.session->send("old\r");
  ASSERT_TRUE(run.waitUntil([&] {
    return run.session->screen.find(kHint) != std::string::npos && run.vt.rowText(run.vt.row) == ">";
  })) << run.describe();
  const int promptRow = run.vt.row;
  std::string typed;
  for (int i = 0; i < 100; ++i) typed += static_cast<char>('a' + i % 26);
  std::string keys = typed + "\x1b[H";
  for (int i = 0; i < 46; ++i) keys += "\x1b[C";
  run.session->send(keys);
  ASSERT_TRUE(run.waitUntil([&] { return run.vt.row == promptRow && run.vt.column == 48; })) << run.describe();
  run.vt.resize(25, 40);
  std::vector<std::string> above;
  for (int r = 0; r < promptRow; ++r) above.push_back(run.vt.rowText(r));
  run.session->resize(25, 40);
  std::string shown = "> " + typed;
  std::vector<std::string> rows = {shown.substr(0, 40), shown.substr(40, 40), shown.substr(80)};
  EXPECT_TRUE(run.waitUntil([&] {
    std::vector<std::string> now;
    for (int r = 0; r < promptRow; ++r) now.push_back(run.vt.rowText(r));
    return now == above && run.vt.rowsFrom(promptRow) == rows && run.vt.row == promptRow + 1 &&
           run.vt.column == 8;
  })) << run.describe();
  run.session->send("\x0b\r");
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(dir.read("system/msx.dat").substr(64, 48), nameField(typed.substr(0, 46)));
}

// Ctrl+C: the file ends with *Break* after the prompt, with no key wait.
TEST(PromptWithRedirectedOutput, CtrlCBreaksWithoutTheKeyWait) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", databaseBytes({"Old"}));
  RedirectedSession run(dir, {"-EDIT"});
  ASSERT_TRUE(run.waitUntil([&] { return run.vt.rowText(run.vt.row) == ">"; })) << run.describe();
  run.session->send("secret\x03");
  EXPECT_EQ(run.finish(), 130);
  EXPECT_EQ(run.out(), crlf(kEditHeader + "> *Break*\n"));
  EXPECT_EQ(run.vt.rowText(3), "> secret");
  EXPECT_EQ(run.session->screen.find("Hit any key"), std::string::npos);
}

// -ADD: the scan prints more than five lines before the first prompt; the
// terminal shows the last five, the image's name among them. A rejected
// answer brings the empty row and "Redo from start" before the prompt
// again, and the reason on standard error (the terminal) after them; the
// next image's lines come before its own prompt.
TEST(PromptWithRedirectedOutput, TheLastFiveLinesComeBeforeEachPrompt) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  RedirectedSession run(dir, {"-ADD"}, {{"TZ", "UTC"}});
  std::vector<std::string> rows = {"Making database with ROMS to analitze", ".. Ok", "Found 2 ROMS",
                                   "The ROM A is not found in database", "Type a new name or press ENTER to skip",
                                   "ROM name? "};
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("Alpha, Beta\r");
  rows.back() = "ROM name? Alpha, Beta";
  rows.insert(rows.end(), {"", "Redo from start",
                           "kartuvo: a comma ends an answer; put the name in double quotes to keep it",
                           "ROM name? "});
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("Alpha\r");
  rows.back() = "ROM name? Alpha";
  rows.insert(rows.end(), {"The ROM B is not found in database", "Type a new name or press ENTER to skip",
                           "ROM name? "});
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("\r");
  EXPECT_EQ(run.finish(), 0);
  std::string notice = "is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
  EXPECT_EQ(run.out(), crlf(scanScreen(true, 0, 2) + "The ROM A " + notice + "\nRedo from start\nROM name? \n" +
                            "The ROM B " + notice + "\nJob done\n") +
                           closingSummary("ROMS on database: 1 "));
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "Alpha"));
}

// An aliased image is named on the UTF-8 terminal by the characters of its
// file name, as a UTF-8 terminal shows it when it takes the output too; the
// file gets the name in code page 437, "?" for what code page 437 lacks.
TEST(PromptWithRedirectedOutput, ARealNameShowsAsItsCharactersOnAUtf8Terminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // no such letters in code page 437
  const std::string enye = "\xC3\x91" "and\xC3\xBA";      // Ñandú
  putImage(dir, enye + ".rom", imageBytes(16384, 1));
  putImage(dir, nihon + ".rom", imageBytes(16384, 2));
  RedirectedSession run(dir, {"-ADD"}, {{"TZ", "UTC"}});
  std::vector<std::string> rows = {"Making database with ROMS to analitze", ".. Ok", "Found 2 ROMS",
                                   "The ROM " + enye + " is not found in database",
                                   "Type a new name or press ENTER to skip", "ROM name? "};
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("\r");
  rows.insert(rows.end(), {"The ROM " + nihon + " is not found in database",
                           "Type a new name or press ENTER to skip", "ROM name? "});
  ASSERT_TRUE(run.shows(rows)) << run.describe();
  run.session->send("\r");
  EXPECT_EQ(run.finish(), 0);
  std::string notice = " is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
  EXPECT_EQ(run.out(), crlf(scanScreen(true, 0, 2) + "The ROM \xA5" "and\xA3" + notice + "The ROM ??" + notice +
                            "\nJob done\n") +
                           closingSummary("ROMS on database: 0 "));
}

}  // namespace
}  // namespace kartuvo::testing

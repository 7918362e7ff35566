// The prompted line input through the real program (-EDIT asks twice with
// "> "): editing keys on a pseudo-terminal, read back through the
// terminal screen model, the terminal's settings after every way out, and
// answers piped in from a file. Other widths and resizes are in
// terminal_width_test.cpp, a redirected output in redirected_prompt_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "support/e2e.h"
#include "support/screen_model.h"
#include "support/screen_watch.h"

#ifndef KARTUVO_BINARY
#define KARTUVO_BINARY "kartuvo"
#endif

namespace kartuvo::testing {
namespace {

// ---------------------------------------------------------------------------
// The database the tests start from: databaseBytes, one record per name.
std::string database(const std::vector<std::string>& names) { return databaseBytes(names); }

// The settings a pseudo-terminal starts with, in the form of
// PtySession::terminalSettings.
std::string freshTerminalSettings() {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "openpty failed";
  termios settings;
  ::tcgetattr(master, &settings);
  ::close(slave);
  ::close(master);
  std::ostringstream text;
  text << settings.c_iflag << ' ' << settings.c_oflag << ' ' << settings.c_lflag << ' '
       << static_cast<int>(settings.c_cc[VMIN]) << ' ' << static_cast<int>(settings.c_cc[VTIME]);
  return text.str();
}

constexpr const char* kHint = "or press ENTER to continue without rename ROM";
constexpr const char* kNever = "\x01\x02 text the program never prints";

// `kartuvo -EDIT` on a pseudo-terminal over a one-record database named
// "Old", with the screen followed through the emulator.
struct EditAtTerminal {
  TempDir dir;
  std::unique_ptr<PtySession> session;
  ScreenModel vt;
  std::size_t fed = 0;

  explicit EditAtTerminal(const std::vector<std::string>& names = {"Old"}) {
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", database(names));
    session = std::make_unique<PtySession>(dir, std::vector<std::string>{"-EDIT"});
  }

  void pump(int ms) {
    session->waitFor(kNever, ms);
    vt.feed(session->screen.substr(fed));
    fed = session->screen.size();
  }

  // Reads the screen until the condition holds or 5 seconds pass.
  bool waitUntil(const std::function<bool()>& done) {
    return feedScreenUntil(*session, vt, fed, done);
  }

  std::string cursorRow() const { return vt.rowText(vt.row); }

  // The prompt row shows "> " and the line, and the cursor stands after
  // `cursor` characters of it.
  bool showsLine(const std::string& line, int cursor) const {
    std::string shown = "> " + line;
    while (shown.back() == ' ') shown.pop_back();
    return cursorRow() == shown && vt.column == 2 + cursor && !vt.wrapWaiting;
  }

  bool atSearchPrompt() {
    return waitUntil([&] { return cursorRow() == ">" && vt.column == 2; });
  }

  // Types the search text "old" and waits for the rename prompt of "Old".
  bool atRenamePrompt(const std::string& searchKeys = "old\r") {
    if (!atSearchPrompt()) return false;
    session->send(searchKeys);
    return waitUntil([&] {
      return session->screen.find(kHint) != std::string::npos && cursorRow() == ">" && vt.column == 2;
    });
  }

  int finish() {
    int status = session->waitExit(10000);
    vt.feed(session->screen.substr(fed));
    fed = session->screen.size();
    return status;
  }

  // After the fatal error report: any key, once the report waits for it.
  // The text is shown a moment before the terminal goes raw for the wait; a
  // key sent in that moment would be echoed, so the first one waits a bit.
  int pressKeysUntilExit() {
    if (!session->waitFor("Hit any key to return to system")) return -2;
    session->waitFor(kNever, 150);
    for (int tries = 0; tries < 50; ++tries) {
      session->send("x");
      int status = session->waitExit(100);
      if (status != -1) return status;
    }
    return -1;
  }

  std::string storedName(int record = 1) const {
    std::string all = dir.read("system/msx.dat");
    return all.substr(static_cast<std::size_t>(112 * record - 48), 48);
  }
};

const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kHome = "\x1b[H", kEnd = "\x1b[F";
const std::string kInsert = "\x1b[2~", kDelete = "\x1b[3~";

// One editing case: keys typed at the rename prompt, in steps (a step waits
// until the prompt row shows its line before the next is sent, which keeps
// a lone Escape apart from the keys after it), then Enter.
struct Step {
  std::string keys;
  std::string line;  // what the prompt row shows after the keys
  int cursor;        // the cursor's place in the line after them
};
struct EditCase {
  const char* what;
  std::vector<Step> steps;
  int bells;           // bells rung in all
  std::string stored;  // the record's name field after Enter (trailing blanks left off)
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingKeys, ShowTheLineAndStoreItsValue) {
  const EditCase& c = GetParam();
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  for (const Step& step : c.steps) {
    edit.session->send(step.keys);
    EXPECT_TRUE(edit.waitUntil([&] { return edit.showsLine(step.line, step.cursor); }))
        << c.what << ": after " << ::testing::PrintToString(step.keys) << " the row shows \""
        << edit.cursorRow() << "\" with the cursor in column " << edit.vt.column + 1;
  }
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.bells == c.bells; }))
      << c.what << ": " << edit.vt.bells << " bells";
  edit.session->send("\r");
  EXPECT_EQ(edit.finish(), 0) << c.what;
  EXPECT_EQ(edit.vt.bells, c.bells) << c.what;
  EXPECT_EQ(edit.storedName(), nameField(c.stored)) << c.what;
}

const std::string kSeven(7, ' ');

INSTANTIATE_TEST_SUITE_P(
    LineEditor, EditingKeys,
    ::testing::Values(
        EditCase{"typed text extends the line", {{"New", "New", 3}}, 0, "New"},
        EditCase{"typed text overwrites", {{"abcd" + kHome + "XY", "XYcd", 2}}, 0, "XYcd"},
        EditCase{"Backspace 0x7F erases left of the cursor", {{"abcd" + kLeft + "\x7f", "abd", 2}}, 0, "abd"},
        EditCase{
            "Backspace 0x08, and at the start nothing", {{"ab\b", "a", 1}, {kHome + "\b", "a", 0}}, 0, "a"},
        EditCase{"Delete erases under the cursor, at the end nothing",
                 {{"abcd" + kHome + kDelete, "bcd", 0}, {kEnd + kDelete, "bcd", 3}},
                 0,
                 "bcd"},
        EditCase{"Left and Right, both forms",
                 {{"abcd" + kLeft + "\x1bOD" + kRight, "abcd", 3}, {"\x1bOC" + kLeft + "X", "abcX", 4}},
                 0,
                 "abcX"},
        EditCase{"Left at the start and Right at the end stay",
                 {{"ab" + kRight + kHome + kLeft, "ab", 0}},
                 0,
                 "ab"},
        EditCase{"Ctrl+Left by words of letters and digits",
                 {{"one two-3x", "one two-3x", 10},
                  {"\x1b[1;5D", "one two-3x", 8},
                  {"\x1b[1;5D", "one two-3x", 4},
                  {"\x1b[1;5D\x1b[1;5D", "one two-3x", 0},
                  {"Z", "Zne two-3x", 1}},
                 0,
                 "Zne_two-3x"},
        EditCase{"Ctrl+Right to the start of the next word, then the end",
                 {{"one  two" + kHome + "\x1b[1;5C", "one  two", 5}, {"\x1b[1;5C", "one  two", 8}},
                 0,
                 "one__two"},
        // Digits belong to words: the whole of "ab9cd" is one word, in each
        // form of Ctrl+Left and Ctrl+Right.
        EditCase{"Ctrl+Left ESC[1;5D over a word with a 9", {{"ab9cd\x1b[1;5DX", "Xb9cd", 1}}, 0, "Xb9cd"},
        EditCase{"Ctrl+Left ESC[5D over a word with a 9", {{"ab9cd\x1b[5DX", "Xb9cd", 1}}, 0, "Xb9cd"},
        EditCase{"Ctrl+Left ESC Od over a word with a 9", {{"ab9cd\x1bOdX", "Xb9cd", 1}}, 0, "Xb9cd"},
        EditCase{"Ctrl+Right ESC[1;5C over a word with a 9",
                 {{"ab9cd" + kHome + "\x1b[1;5CX", "ab9cdX", 6}},
                 0,
                 "ab9cdX"},
        EditCase{"Ctrl+Right ESC[5C over a word with a 9", {{"ab9cd" + kHome + "\x1b[5CX", "ab9cdX", 6}}, 0, "ab9cdX"},
        EditCase{"Ctrl+Right ESC Oc over a word with a 9", {{"ab9cd" + kHome + "\x1bOcX", "ab9cdX", 6}}, 0, "ab9cdX"},
        EditCase{"Home in its four forms",
                 {{"abc" + kHome + "1", "1bc", 1},
                  {kEnd + "\x1bOH" + "2", "2bc", 1},
                  {kEnd + "\x1b[1~" + "3", "3bc", 1},
                  {kEnd + "\x1b[7~" + "4", "4bc", 1}},
                 0,
                 "4bc"},
        EditCase{"End in its four forms",
                 {{"abc" + kHome + kEnd + "1", "abc1", 4},
                  {kHome + "\x1bOF" + "2", "abc12", 5},
                  {kHome + "\x1b[4~" + "3", "abc123", 6},
                  {kHome + "\x1b[8~" + "4", "abc1234", 7}},
                 0,
                 "abc1234"},
        EditCase{"Ctrl+End erases to the end",
                 {{"abcdef" + kHome + kRight + kRight + "\x1b[1;5F", "ab", 2}},
                 0,
                 "ab"},
        EditCase{"Ctrl+K erases to the end", {{"abcdef" + kLeft + kLeft + "\x0b", "abcd", 4}}, 0, "abcd"},
        EditCase{"Escape alone erases the line", {{"abc", "abc", 3}, {"\x1b", "", 0}, {"d", "d", 1}}, 0, "d"},
        EditCase{"Insert pushes the rest right; Right goes back to overwriting",
                 {{"abcd" + kHome + kRight + kInsert + "XY", "aXYbcd", 3}, {kRight + "Z", "aXYbZd", 5}},
                 0,
                 "aXYbZd"},
        EditCase{"Backspace, Delete and Tab keep inserting",
                 {{"abcd" + kHome + kInsert + "X\x7f" + "Y", "Yabcd", 1},
                  {kDelete + "Z", "YZbcd", 2},
                  {"\tW", "YZ      Wbcd", 9}},
                 0,
                 "YZ______Wbcd"},
        EditCase{"Home, End, Ctrl+End and Escape go back to overwriting",
                 {{"abcd" + kInsert + kHome + "1", "1bcd", 1},
                  {kInsert + kEnd + kLeft + "2", "1bc2", 4},
                  {kHome + kInsert + "\x1b[1;5F" + "3", "3", 1},
                  {kInsert, "3", 1},
                  {"\x1b", "", 0},
                  {"45" + kHome + "6", "65", 1}},
                 0,
                 "65"},
        EditCase{"Tab to the next multiple of 8",
                 {{"ab\t", "ab" + std::string(6, ' '), 8}, {"\tX", "ab" + std::string(14, ' ') + "X", 17}},
                 0,
                 "ab" + std::string(14, '_') + "X"},
        EditCase{"Tab overwrites in the middle of the line",
                 {{"abcdefghij" + kHome + kRight + "\t", "a" + kSeven + "ij", 8}},
                 0,
                 "a_______ij"},
        EditCase{"an unknown sequence is swallowed whole with the bell",
                 {{"ab\x1b[A\x1bOP\x1b[15~\x1b[1;2D"
                   "c",
                   "abc", 3}},
                 4,
                 "abc"},
        EditCase{"Up in both forms: -EDIT offers no name, so it rings and changes nothing",
                 {{"ab" + kLeft + "\x1b[A\x1bOA", "ab", 1}, {"c", "ac", 2}},
                 2,
                 "ac"},
        EditCase{"a control key without a function rings",
                 {{"a\x01\x1a"
                   "b",
                   "ab", 2}},
                 2,
                 "ab"},
        EditCase{"UTF-8 keys become code page 437",
                 {{"A\xc3\xb1o \xc3\x91", "A\xc3\xb1o \xc3\x91", 5}},
                 0,
                 "A\xa4o_\xa5"},
        EditCase{"a character code page 437 lacks rings",
                 {{"a\xe2\x82\xac"
                   "b",
                   "ab", 2}},
                 1,
                 "ab"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return "Case" + std::to_string(info.index); });

// Each input starts overwriting, even when the one before ended inserting.
TEST(LineEditor, EachInputStartsOverwriting) {
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt("xold" + kHome + kDelete + kInsert + "\r")) << lf(edit.session->screen);
  edit.session->send("abc" + kHome + "X");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.showsLine("Xbc", 1); })) << edit.cursorRow();
  edit.session->send("\r");
  EXPECT_EQ(edit.finish(), 0);
  EXPECT_EQ(edit.storedName(), nameField("Xbc"));
}

// Keys typed ahead (a pasted answer, a fast typist) wait for the prompt that
// reads them: the answers to both prompts sent at once, and keys sent while
// the program is still busy before its first prompt.
TEST(LineEditor, KeysTypedAheadReachTheNextPrompt) {
  {
    EditAtTerminal edit;
    ASSERT_TRUE(edit.atSearchPrompt());
    edit.session->send("old\rNew\r");
    EXPECT_EQ(edit.finish(), 0);
    EXPECT_EQ(edit.storedName(), nameField("New"));
  }
  {
    EditAtTerminal edit;
    edit.session->send("old\rNew" + kLeft + "X\r");  // before the program has printed anything
    EXPECT_EQ(edit.finish(), 0);
    EXPECT_EQ(edit.storedName(), nameField("NeX"));
  }
}

// The line holds 255 characters; the 256th rings and changes nothing, in
// both ways of typing. The line runs over four rows and is redrawn in place.
TEST(LineEditor, TheLineStopsAt255CharactersAndWrapsPastColumn80) {
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt());
  int promptRow = edit.vt.row;
  std::string line(255, 'a');
  for (int i = 0; i < 255; i += 5) line[i] = static_cast<char>('0' + i / 5 % 10);
  edit.session->send(line);
  ASSERT_TRUE(edit.waitUntil([&] { return edit.vt.row == promptRow + 3 && edit.vt.column == 17; }));
  edit.session->send("Z");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.bells == 1; }));
  edit.session->send(kHome + kInsert + "Y");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.bells == 2; }));
  std::string shown = "> " + line;
  auto rowsShow = [&](const std::string& text) {
    return edit.vt.rowText(promptRow) == text.substr(0, 80) &&
           edit.vt.rowText(promptRow + 1) == text.substr(80, 80) &&
           edit.vt.rowText(promptRow + 2) == text.substr(160, 80) &&
           edit.vt.rowText(promptRow + 3) == text.substr(240);
  };
  EXPECT_TRUE(
      edit.waitUntil([&] { return rowsShow(shown) && edit.vt.row == promptRow && edit.vt.column == 2; }));
  // Delete at the start pulls every row one to the left; Insert then pushes
  // them back, each row's first character coming from the row above.
  edit.session->send(kDelete);
  EXPECT_TRUE(edit.waitUntil([&] { return rowsShow("> " + line.substr(1)); }))
      << edit.vt.rowText(promptRow + 1);
  edit.session->send("Q");
  EXPECT_TRUE(edit.waitUntil([&] { return rowsShow("> Q" + line.substr(1)); }));
  EXPECT_EQ(edit.vt.row, promptRow);
  EXPECT_EQ(edit.vt.column, 3);
  // End puts the cursor after the last character, on the fourth row.
  edit.session->send(kEnd);
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.row == promptRow + 3 && edit.vt.column == 17; }));
  EXPECT_EQ(edit.vt.bells, 2);
  // Too long for a name: the reason under the line, then the request comes
  // again; !q leaves.
  edit.session->send("\r");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.cursorRow() == ">" && edit.vt.row == promptRow + 7; }))
      << edit.vt.row;
  EXPECT_EQ(edit.vt.rowText(promptRow + 4), "kartuvo: a name holds at most 48 bytes (this one has 255)");
  EXPECT_EQ(edit.vt.rowText(promptRow + 6), "Type a new ROM name for Old" + std::string(kHint));
  edit.session->send("!q\r");
  EXPECT_EQ(edit.finish(), 0);
  EXPECT_EQ(edit.storedName(), nameField("Old"));
}

// A line of exactly 78 characters after "> " ends in column 80; the cursor
// after it waits on the next row, Backspace brings it back up, and the line
// end after Enter leaves no empty row of its own.
TEST(LineEditor, CursorAfterAFullRow) {
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt());
  int promptRow = edit.vt.row;
  std::string line(78, 'b');
  edit.session->send(line);
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.row == promptRow + 1 && edit.vt.column == 0; }));
  EXPECT_EQ(edit.vt.rowText(promptRow), "> " + line);
  edit.session->send("\x7f");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.row == promptRow && edit.vt.column == 79; }));
  EXPECT_EQ(edit.vt.rowText(promptRow), "> " + line.substr(1));
  edit.session->send("c");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.vt.row == promptRow + 1 && edit.vt.column == 0; }));
  EXPECT_EQ(edit.vt.rowText(promptRow), "> " + line.substr(1) + "c");
  EXPECT_EQ(edit.vt.rowText(promptRow + 1), "");
  // Too long for a name: the reason on the row right under the line, and
  // the request comes again after one empty row.
  edit.session->send("\r");
  EXPECT_TRUE(edit.waitUntil([&] { return edit.cursorRow() == ">" && edit.vt.row == promptRow + 4; }))
      << edit.vt.row;
  EXPECT_EQ(edit.vt.rowText(promptRow + 1), "kartuvo: a name holds at most 48 bytes (this one has 78)");
  EXPECT_EQ(edit.vt.rowText(promptRow + 2), "");
  EXPECT_EQ(edit.vt.rowText(promptRow + 3), "Type a new ROM name for Old" + std::string(kHint));
  edit.session->send("!q\r");
  EXPECT_EQ(edit.finish(), 0);
  EXPECT_EQ(edit.storedName(), nameField("Old"));
}

// At the bottom of the screen the line scrolls the screen up as it grows,
// and editing still lands on the right cells.
TEST(LineEditor, EditsALongLineAtTheBottomOfTheScreen) {
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atSearchPrompt());
  // Rejected lines push the prompt down to the last row.
  auto redoCount = [&] {
    std::size_t count = 0;
    for (std::size_t at = edit.session->screen.find("Redo from start"); at != std::string::npos;
         at = edit.session->screen.find("Redo from start", at + 1))
      ++count;
    return count;
  };
  for (std::size_t i = 1; i <= 8; ++i) {
    edit.session->send("a,b\r");
    ASSERT_TRUE(edit.waitUntil([&] { return redoCount() == i && edit.cursorRow() == ">"; }));
  }
  ASSERT_EQ(edit.vt.row, edit.vt.rows - 1);
  std::string line(150, 'c');
  edit.session->send(line);
  ASSERT_TRUE(edit.waitUntil([&] { return edit.vt.column == 72; }));
  EXPECT_EQ(edit.vt.row, edit.vt.rows - 1);
  // Ctrl+Left goes back over the one word the line is.
  edit.session->send(kHome + "X" + kEnd + "\x1b[1;5D" + "Y");
  std::string expected = "> Y" + std::string(149, 'c');
  EXPECT_TRUE(edit.waitUntil([&] {
    return edit.vt.rowText(edit.vt.rows - 2) == expected.substr(0, 80) &&
           edit.vt.rowText(edit.vt.rows - 1) == expected.substr(80);
  })) << edit.vt.rowText(edit.vt.rows - 2);
  EXPECT_EQ(edit.vt.rowText(edit.vt.rows - 4), "Redo from start");
  EXPECT_EQ(edit.vt.rowText(edit.vt.rows - 3),
            "kartuvo: a comma ends an answer; put the name in double quotes to keep it");
  edit.session->send("\r");  // longer than 48: the search asks again
  EXPECT_TRUE(edit.waitUntil([&] { return edit.cursorRow() == ">"; }));
  edit.session->send("!q\r");
  EXPECT_EQ(edit.finish(), 0);
}

// Ctrl+C: *Break* right after the text of the line, the key wait, exit
// status 130; the database keeps its contents and the terminal its settings.
TEST(LineEditor, CtrlCBreaksOffTheRun) {
  EditAtTerminal edit;
  std::string before = edit.dir.read("system/msx.dat");
  ASSERT_TRUE(edit.atRenamePrompt());
  int promptRow = edit.vt.row;
  edit.session->send("abc" + kLeft + kLeft);
  ASSERT_TRUE(edit.waitUntil([&] { return edit.showsLine("abc", 1); }));
  edit.session->send("\x03");
  EXPECT_EQ(edit.pressKeysUntilExit(), 130);
  edit.vt.feed(edit.session->screen.substr(edit.fed));
  EXPECT_EQ(edit.vt.rowText(promptRow), "> abc*Break*");
  EXPECT_EQ(edit.vt.rowText(promptRow + 1), "");
  EXPECT_EQ(edit.vt.rowText(promptRow + 2), "Hit any key to return to system");
  EXPECT_EQ(edit.session->screen.find("ROMS on database: 1", edit.session->screen.find("*Break*")),
            std::string::npos)
      << "no closing summary after a break";
  EXPECT_EQ(edit.dir.read("system/msx.dat"), before);
  EXPECT_EQ(edit.session->terminalSettings(), freshTerminalSettings());
}

// *Break* follows the fit rule: it starts a new row when the rest of the
// row cannot hold it.
TEST(LineEditor, BreakAfterALineThatFillsTheRow) {
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt());
  int promptRow = edit.vt.row;
  std::string line(76, 'e');
  edit.session->send(line + kHome);
  ASSERT_TRUE(edit.waitUntil([&] { return edit.showsLine(line, 0); }));
  edit.session->send("\x03");
  EXPECT_EQ(edit.pressKeysUntilExit(), 130);
  edit.vt.feed(edit.session->screen.substr(edit.fed));
  EXPECT_EQ(edit.vt.rowText(promptRow), "> " + line);
  EXPECT_EQ(edit.vt.rowText(promptRow + 1), "*Break*");
}

// The terminal is raw while the prompt waits and as it was once the program
// has ended, whichever way it ended.
TEST(LineEditor, TerminalSettingsAreRestoredOnEveryWayOut) {
  const std::string fresh = freshTerminalSettings();
  {
    EditAtTerminal edit;
    ASSERT_TRUE(edit.atRenamePrompt());
    EXPECT_NE(edit.session->terminalSettings(), fresh) << "raw at the prompt";
    edit.session->send("\r");
    EXPECT_EQ(edit.finish(), 0);
    EXPECT_EQ(edit.session->terminalSettings(), fresh) << "after Enter";
  }
  // Every signal whose default ends the program, not only the usual four.
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGILL}) {
    EditAtTerminal edit;
    ASSERT_TRUE(edit.atRenamePrompt());
    edit.session->send("ab");
    ASSERT_TRUE(edit.waitUntil([&] { return edit.showsLine("ab", 2); }));
    ::kill(edit.session->pid, signalNumber);
    EXPECT_EQ(edit.finish(), 128 + signalNumber) << strsignal(signalNumber);
    EXPECT_EQ(edit.session->terminalSettings(), fresh) << "after " << strsignal(signalNumber);
    EXPECT_EQ(edit.storedName(), nameField("Old"));
  }
  // The file size signal is ignored from start-up on (a write past the limit
  // fails as a full disk instead), at the prompt too: it stays raw and goes on.
  {
    EditAtTerminal edit;
    ASSERT_TRUE(edit.atRenamePrompt());
    ::kill(edit.session->pid, SIGXFSZ);
    EXPECT_NE(edit.session->terminalSettings(), fresh) << "still raw after SIGXFSZ";
    edit.session->send("\r");
    EXPECT_EQ(edit.finish(), 0);
    EXPECT_EQ(edit.session->terminalSettings(), fresh) << "after Enter";
  }
  // The check sees a terminal left raw: SIGKILL cannot be caught.
  EditAtTerminal edit;
  ASSERT_TRUE(edit.atRenamePrompt());
  ::kill(edit.session->pid, SIGKILL);
  EXPECT_EQ(edit.finish(), 128 + SIGKILL);
  EXPECT_NE(edit.session->terminalSettings(), fresh);
}

// A signal the program was started with ignored stays ignored at the prompt,
// and the prompt stays raw (the editing still works afterwards).
TEST(LineEditor, AnIgnoredSignalLeavesThePromptAlone) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({"Old"}));
  ::signal(SIGHUP, SIG_IGN);  // inherited through exec, as nohup does
  PtySession session(dir, {"-EDIT"});
  ::signal(SIGHUP, SIG_DFL);
  ASSERT_TRUE(session.waitFor("> "));
  session.send("old\r");
  ASSERT_TRUE(session.waitFor(kHint));
  ::usleep(100000);
  ::kill(session.pid, SIGHUP);
  ::usleep(100000);
  EXPECT_NE(session.terminalSettings(), freshTerminalSettings()) << "still raw";
  session.send("ab" + kHome + "X\r");
  EXPECT_EQ(session.waitExit(), 0);
  EXPECT_EQ(dir.read("system/msx.dat").substr(64, 48), nameField("Xb"));
}

// Reads the terminal side until `text` shows up.
bool readUntil(int master, std::string& tty, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (tty.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd watch{master, POLLIN, 0};
    if (::poll(&watch, 1, 20) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    tty.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

const std::string kEditHeader = "ROMS on database: 1 \n\nInput ROM's name to edit   ( !q to exit )\n";

// ---------------------------------------------------------------------------
// Piped answers.

struct PipedCase {
  const char* what;
  std::string input;
  std::string afterHeader;  // stdout after the count line and the instruction
  std::string stored;       // the record's name field afterwards
  int status;
};
void PrintTo(const PipedCase& c, std::ostream* os) { *os << c.what; }

const std::string kRenameRequest = std::string("Type a new ROM name for Old") + kHint + "\n";
const std::string kWalkEnd = "\nSearching \n\nDone\n" + lf(closingSummary("ROMS on database: 1 "));

class PipedAnswers : public ::testing::TestWithParam<PipedCase> {};

TEST_P(PipedAnswers, WholeOutputAndDatabase) {
  const PipedCase& c = GetParam();
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({"Old"}));
  RunOptions options;
  options.input = c.input;
  RunResult run = runKartuvo(dir, {"-EDIT"}, options);
  EXPECT_EQ(run.status, c.status) << c.what;
  EXPECT_EQ(run.out, crlf(kEditHeader + c.afterHeader)) << c.what;
  EXPECT_EQ(dir.read("system/msx.dat"), recordBytes(1, c.stored)) << c.what;
}

const std::string kRenamed = "> \n\nSearching .\n" + kRenameRequest + "> \n" + kWalkEnd;

INSTANTIATE_TEST_SUITE_P(
    LineInput, PipedAnswers,
    ::testing::Values(
        PipedCase{"CR ends a line", "old\rNew Name\r", kRenamed, "New_Name", 0},
        PipedCase{"CR LF ends a line", "old\r\nNew Name\r\n", kRenamed, "New_Name", 0},
        PipedCase{"a lone LF ends a line", "old\nNew Name\n", kRenamed, "New_Name", 0},
        PipedCase{"CR LF LF is two line ends: the second answer is empty", "old\r\n\nNew\r\n", kRenamed,
                  "Old", 0},
        PipedCase{"a comma outside quotes: Redo from start, the same prompt again",
                  "Game, Demo\r\nold\r\nNew\r\n", "> \n\nRedo from start\n" + kRenamed, "New", 0},
        PipedCase{"text after the closing quote is rejected",
                  "\"old\" x\r\nold\r\n\"Game\" Demo\r\n\"  Game,  \"\r\n",
                  "> \n\nRedo from start\n> \n\nSearching .\n" + kRenameRequest +
                      "> \n\nRedo from start\n> \n" + kWalkEnd,
                  "__Game___", 0},
        PipedCase{"blanks and tabs around the value, tabs at its end stay", "  \t old  \r\n\t New\t \r\n",
                  kRenamed, "New\t", 0},
        PipedCase{"editing keys are bytes like any other", "old\r\nNe\bw\x1b[D\x7f\r\n", kRenamed,
                  "Ne\bw\x1b_D\x7f", 0},
        PipedCase{"at most 255 bytes of a line are kept",
                  "old\r\n" + std::string(250, ' ') + "Short" + std::string(40, 'x') + "\r\n", kRenamed,
                  "Short", 0},
        PipedCase{"a last line without its line end is a line", "old\r\nNew Name", kRenamed, "New_Name", 0},
        PipedCase{"only the end of the input after the last line end has no answer", "old",
                  "> \n\nSearching .\n" + kRenameRequest +
                      "> \nInput past end of file in module KARTUVO  at address 0105:0001\n",
                  "Old", 1},
        PipedCase{"the same after a last CR LF", "old\r\n",
                  "> \n\nSearching .\n" + kRenameRequest +
                      "> \nInput past end of file in module KARTUVO  at address 0105:0001\n",
                  "Old", 1},
        PipedCase{"a last line of more than 255 bytes keeps 255",
                  "old\r\n" + std::string(250, ' ') + "Short" + std::string(40, 'x'), kRenamed, "Short", 0},
        PipedCase{"input that ends before the first answer", "",
                  "> \nInput past end of file in module KARTUVO  at address 0105:0001\n", "Old", 1}),
    [](const ::testing::TestParamInfo<PipedCase>& info) { return "Case" + std::to_string(info.index); });

// Standard input that cannot be read (here a folder) fails at once with the
// error of the read, not as the end of the input.
TEST(PipedAnswersFailing, AnUnreadableInputIsAFailureOfItsOwn) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({"Old"}));
  int outPipe[2];
  ASSERT_EQ(::pipe(outPipe), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int folder = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ::dup2(folder, 0);
    ::dup2(outPipe[1], 1);
    ::close(outPipe[0]);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::setenv("LANG", "C.UTF-8", 1);
    std::string program = KARTUVO_BINARY;
    char edit[] = "-EDIT";
    char* argv[] = {program.data(), edit, nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::close(outPipe[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(outPipe[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(outPipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(out, crlf(kEditHeader + "> \nPath/File access error in module KARTUVO  at address 0105:0002\n"));
  EXPECT_EQ(dir.read("system/msx.dat"), database({"Old"}));
}

// A piped answer shown on a terminal: its control bytes do not act on it.
TEST(PipedAnswersOnATerminal, ControlBytesAreShownNotObeyed) {
  // Standard output on a pseudo-terminal, standard input from a file.
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({"Old"}));
  std::string inputPath = dir.path + ".in";
  {
    std::string input = "old\r\nN\x1b[2J\tw\r\n";
    FILE* f = std::fopen(inputPath.c_str(), "wb");
    std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
  int master = -1;
  winsize size{25, 80, 0, 0};
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    int in = ::open(inputPath.c_str(), O_RDONLY);
    ::dup2(in, 0);
    ::close(in);
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::setenv("LANG", "C.UTF-8", 1);
    std::string program = KARTUVO_BINARY;
    char edit[] = "-EDIT";
    char* argv[] = {program.data(), edit, nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  std::string tty;
  readUntil(master, tty, "Done");
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  ::unlink(inputPath.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ScreenModel vt;
  vt.feed(tty);
  EXPECT_EQ(vt.rowText(3), "> old");
  EXPECT_EQ(vt.rowText(7), "> N^[[2J  w");
  EXPECT_EQ(dir.read("system/msx.dat").substr(64, 48), nameField("N\x1b_2J\tw"));
}

}  // namespace
}  // namespace kartuvo::testing

#include "console.h"

#include <gtest/gtest.h>

#include <string>

namespace kartuvo {
namespace {

TEST(FormatNumber, PlainAndExponentForms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {7, " 7 "},
      {0, " 0 "},
      {-12, "-12 "},
      {-3, "-3 "},
      {1234, " 1234 "},
      {1000000, " 1000000 "},
      {9999999, " 9999999 "},
      {10000000, " 1E+07 "},
      {12345678, " 1.234568E+07 "},
      {99999995, " 1E+08 "},
      {123456700000.0, " 1.234567E+11 "},
      {-25000000, "-2.5E+07 "},
      {0.5, " .5 "},
      {1.25, " 1.25 "},
      {-0.25, "-.25 "},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

Console redirected() { return Console({.terminal = false}); }

// The cursor put at `column` of a fresh row by printing up to it; what the
// test then prints is what comes after `mark`.
struct Placed {
  Console screen;
  std::size_t mark;
  Placed(const ConsoleSetup& setup, int column) : screen(setup) {
    screen.emit(std::string(static_cast<std::size_t>(column - 1), '-'));
    mark = screen.pendingOutput().size();
  }
  std::string printed() const { return screen.pendingOutput().substr(mark); }
};

TEST(ConsoleFitRule, ItemThatDoesNotFitStartsOnTheNextRow) {
  const struct {
    int startColumn;
    std::size_t length;
    bool breaksFirst;
  } cases[] = {
      {50, 31, false},  // ends exactly in column 80
      {50, 32, true},
      {1, 80, false},
      {1, 120, false},  // longer than a row: starts in column 1, never broken
      {2, 80, true},
      {36, 48, true},   // 35 + 48 > 80
  };
  for (const auto& c : cases) {
    Placed placed({.terminal = false}, c.startColumn);
    placed.screen.printText(std::string(c.length, 'x'));
    std::string expected = (c.breaksFirst ? "\r\n" : "") + std::string(c.length, 'x');
    EXPECT_EQ(placed.printed(), expected) << c.startColumn << "+" << c.length;
  }
}

TEST(ConsoleFitRule, NumberCountsItsBlanks) {
  Console screen = redirected();
  screen.printText("ROMS on database:");
  screen.printNumber(5);
  screen.endLine();
  EXPECT_EQ(screen.pendingOutput(), "ROMS on database: 5 \r\n");

  Console full = redirected();
  full.printText(std::string(78, 'a'));
  full.printNumber(12);  // " 12 " needs 4 columns, 2 are left
  EXPECT_EQ(full.pendingOutput(), std::string(78, 'a') + "\r\n 12 ");
}

TEST(ConsoleTerminal, ColumnWaitsAfterAFullRow) {
  Console screen({.terminal = true, .colours = true});
  screen.printText(std::string(80, 'a'));
  EXPECT_EQ(screen.column(), 81);
  screen.endLine();  // one row down only: no empty row
  EXPECT_EQ(screen.column(), 1);
  screen.printText(std::string(85, 'b'));
  EXPECT_EQ(screen.column(), 6);
  screen.printText(std::string(75, 'c'));  // exactly fills the row
  EXPECT_EQ(screen.column(), 81);
  std::size_t mark = screen.pendingOutput().size();
  screen.printText("d");  // nothing fits while the cursor waits: the line is ended first
  EXPECT_EQ(screen.pendingOutput().substr(mark), "\r\nd");
}

TEST(ConsoleTerminal, ColoursCursorAndUtf8) {
  Console screen({.terminal = true, .utf8 = true, .colours = true});
  screen.clearScreen();
  screen.setColour(kHighlightColour);
  screen.printText("Espa\xA4ol");
  screen.setColour(kNormalColour);
  screen.moveCursor(2, 1);
  EXPECT_EQ(screen.pendingOutput(), "\x1b[H\x1b[2J\x1b[97mEspa\xC3\xB1ol\x1b[0m\x1b[2;1H");

  Console plain({.terminal = true, .colours = false});  // NO_COLOR
  plain.setColour(kHighlightColour);
  plain.printText("x");
  EXPECT_EQ(plain.pendingOutput(), "x");
}

TEST(ConsoleTerminal, ControlBytesOfATextAreShownNotObeyed) {
  Console utf8({.terminal = true, .utf8 = true});
  utf8.printText("A\x1b[2JB\x07\x7F");
  EXPECT_EQ(utf8.pendingOutput(), "A\xE2\x86\x90[2JB\xE2\x80\xA2\xE2\x8C\x82");
  EXPECT_EQ(utf8.column(), 9);  // one column a byte, as on the screen

  Console plain({.terminal = true});
  plain.printText("A\x1b[2JB");
  EXPECT_EQ(plain.pendingOutput(), "A?[2JB");
  // Without UTF-8 the bytes 0x80 to 0x9F are the terminal's 8-bit control
  // codes (0x9B starts a sequence); they too are shown, not obeyed.
  std::size_t mark = plain.pendingOutput().size();
  plain.printText("\x80\x9B" "2J\x9F\xA0\xA4\xFF");
  EXPECT_EQ(plain.pendingOutput().substr(mark), "??2J?\xA0\xA4\xFF");

  Console redirected;
  redirected.printText("A\x1b[2JB");  // a file gets the catalogue's bytes as they are
  EXPECT_EQ(redirected.pendingOutput(), "A\x1b[2JB");
}

// A file name is printed as the characters it holds; the fit rule counts
// the columns they show in, never the UTF-8 bytes.
TEST(ConsoleFileSystemText, EachOutputGetsItsOwnForm) {
  const std::string name = "\xC3\x91" "and\xC3\xBA \xE6\x97\xA5\xE6\x9C\xAC";  // Ñandú 日本

  Console file = redirected();
  file.printFileSystemText(name);
  EXPECT_EQ(file.pendingOutput(), "\xA5" "and\xA3 ??");
  EXPECT_EQ(file.column(), 9);

  Console plain({.terminal = true});  // a terminal that does not speak UTF-8 gets code page 437 too
  plain.printFileSystemText(name);
  EXPECT_EQ(plain.pendingOutput(), "\xA5" "and\xA3 ??");
  EXPECT_EQ(plain.column(), 9);

  Console utf8({.terminal = true, .utf8 = true});
  utf8.printFileSystemText(name + "\x1b[2J");
  EXPECT_EQ(utf8.pendingOutput(), name + "?[2J");
  EXPECT_EQ(utf8.column(), 15);  // 5 + 1 + 2 x 2 + 4 columns
}

TEST(ConsoleFileSystemText, FitRuleCountsColumns) {
  const std::string enye = "\xC3\xB1";  // ñ: two bytes, one column
  const std::string wide = "\xE6\x97\xA5";  // 日: three bytes, two columns on a UTF-8 terminal
  const struct {
    const char* what;
    bool terminal, utf8;
    int startColumn;
    std::string name;
    bool breaksFirst;
    int columnAfter;
  } cases[] = {
      {"redirected: 5 characters in the last 5 columns", false, false, 76, enye + enye + enye + "ab", false, 81},
      {"redirected: 6 characters do not fit", false, false, 76, enye + enye + enye + "abc", true, 7},
      {"redirected: a wide character is one ?", false, false, 78, wide + wide + wide, false, 81},
      {"UTF-8 terminal: ñ is one column", true, true, 76, enye + enye + enye + "ab", false, 81},
      {"UTF-8 terminal: wide characters take two", true, true, 77, wide + wide, false, 81},
      {"UTF-8 terminal: two wide ones do not fit in 3", true, true, 78, wide + wide, true, 5},
  };
  for (const auto& c : cases) {
    Placed placed({.terminal = c.terminal, .utf8 = c.utf8}, c.startColumn);
    placed.screen.printFileSystemText(c.name);
    EXPECT_EQ(placed.printed().rfind("\r\n", 0) == 0, c.breaksFirst) << c.what;
    EXPECT_EQ(placed.screen.column(), c.columnAfter) << c.what;
  }
}

// A text longer than a row starts in column 1 unbroken; a wide character
// that does not fit at the end of a row goes on the next one, as the
// terminal draws it.
TEST(ConsoleFileSystemText, WideCharacterAtTheRowEndGoesToTheNextRow) {
  Console screen({.terminal = true, .utf8 = true});
  screen.printFileSystemText(std::string(79, 'a') + "\xE6\x97\xA5" + "b");
  EXPECT_EQ(screen.column(), 4);  // column 80 stays empty; 日 in 1 and 2, b in 3
  EXPECT_EQ(screen.row(), 2);
}

// What the line editor drew at the cursor moves the console's cursor as
// printed text would (so the next item is fitted after it), but the console
// sends none of it again.
TEST(ConsoleTerminal, TypedLineMovesTheCursorAndIsNotSentAgain) {
  Console screen({.terminal = true});
  screen.emit(std::string(78, '-'));
  screen.noteTyped("abcde", 5);
  EXPECT_EQ(screen.column(), 4);
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.shownRow().text, std::string(78, '-') + "abcde");
  EXPECT_EQ(screen.pendingOutput(), std::string(78, '-'));
  screen.printText(std::string(77, 'x'));  // columns 4 to 80: still fits
  EXPECT_EQ(screen.pendingOutput(), std::string(78, '-') + std::string(77, 'x'));
}

TEST(ConsoleRedirected, ScreenOnlyOperationsAddNothing) {
  Console screen = redirected();
  screen.clearScreen();
  screen.setColour(kHighlightColour);
  screen.moveCursor(2, 1);
  screen.bell();
  screen.printText("Espa\xA4ol");
  EXPECT_EQ(screen.pendingOutput(), "Espa\xA4ol");
}

}  // namespace
}  // namespace kartuvo

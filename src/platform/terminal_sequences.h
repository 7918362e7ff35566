// Every control sequence the program writes to a terminal, built here and
// nowhere else, and read back here for a console that is driven through
// its own functions instead (the Windows console API):
//
//   ESC[H ESC[2J    clear the screen, the cursor at row 1, column 1   clearScreenSequence
//   ESC[<r>;<c>H    the cursor to row r, column c, both from 1         cursorToSequence
//   ESC[0m          normal text, the terminal's own colour (DOS 7)     normalColourSequence
//   ESC[3<n>m       DOS colours 0 to 6 (n in ANSI order)               colourSequence
//   ESC[9<n>m       DOS colours 8 to 15; 15 is bright white, SGR 97    colourSequence
//   ESC[<n>A        the line editor: the cursor n rows up              cursorUpSequence
//   ESC[<n>C        the line editor: the cursor n columns right        cursorRightSequence
//   ESC[J           the line editor: erase from the cursor to the end  eraseBelowSequence
//   BEL             the bell (0x07)                                    kBell
//
// Besides these only CR, LF and text are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kartuvo::platform {

inline constexpr char kBell = '\a';

std::string clearScreenSequence();
std::string cursorToSequence(int row, int column);
std::string normalColourSequence();
// A DOS colour number, 0 to 15: red and blue are listed the other way in
// ANSI's order.
std::string colourSequence(int dosColour);
std::string cursorUpSequence(int rows);
std::string cursorRightSequence(int columns);
std::string eraseBelowSequence();

// What a piece of the output asks of a console.
enum class ConsoleStep : unsigned char {
  Text,          // `text` shown as it is
  NormalColour,  // ESC[0m
  Colour,        // `colour`, a DOS colour number
  CursorTo,      // `row`, `column`, from 1 (ESC[H: 1, 1)
  CursorUp,      // `count` rows
  CursorRight,   // `count` columns
  EraseBelow,    // from the cursor to the end of the window
  EraseWindow,   // ESC[2J: the whole window
  EraseRight,    // ESC[K: from the cursor to the end of its row
  Ignored,       // a sequence the program never writes
};

struct ConsolePiece {
  ConsoleStep step = ConsoleStep::Text;
  std::string text;
  int row = 1, column = 1, count = 1, colour = 7;
  bool operator==(const ConsolePiece&) const = default;
};

// Reads the program's output as text and sequences. A sequence cut by the
// end of one write is kept and finished by the next; an ESC not followed by
// "[" is text.
struct SequenceReader {
  std::string pending;
  std::vector<ConsolePiece> read(std::string_view bytes);
};

}  // namespace kartuvo::platform

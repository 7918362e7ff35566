// Code page 437, the character set of every text of the program, and its
// conversion to and from UTF-8 for terminals and file names.
#pragma once

#include <string>
#include <string_view>

namespace kartuvo {

// Every byte becomes its UTF-8 character: printable ASCII is copied, the
// control bytes become the symbols the screen shows for them (so no byte of
// a text can act as a terminal control code), 0x80 to 0xFF their letters
// and signs.
std::string cp437ToUtf8(std::string_view text);
// Text for a terminal: UTF-8 as above, or the bytes themselves with every
// control byte (0x80 to 0x9F included, the 8-bit controls) shown as "?" when
// the terminal does not speak UTF-8.
std::string cp437ForTerminal(std::string_view text, bool utf8);
// The code page 437 byte of a Unicode character, or -1 when it has none.
// Characters below 0x80 map to themselves.
int cp437FromCodePoint(char32_t codePoint);

// A text in the file system's UTF-8 (a file name) as code page 437: each
// character its byte, and "?" for a character code page 437 does not have,
// for a control or formatting character (C0, DEL, C1, the invisible marks and
// direction overrides) and for every byte that is not part of well-formed
// UTF-8. A letter written as a base letter and a combining mark (n + U+0303)
// is the one letter (ñ) when code page 437 has it. One byte per character
// shown, so its length is its width in columns.
std::string utf8ToCp437(std::string_view text);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool isWellFormedUtf8(std::string_view text);

// The same text for a UTF-8 terminal: the characters as they are, "?" in the
// same places as above, and the screen columns each character takes (2 for
// wide East Asian characters, 0 for combining marks, 1 for the others).
struct TerminalText {
  std::string bytes;
  std::string widths;  // one entry (0, 1 or 2) per character shown
  int columns = 0;     // their sum
};
TerminalText utf8ForTerminal(std::string_view text);

}  // namespace kartuvo

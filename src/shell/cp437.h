// Code page 437, the character set of every text of the program, and its
// conversion to and from UTF-8 for terminals and file names.
#pragma once

#include <string>
#include <string_view>

namespace kartuvo {

// Bytes below 0x80 are copied; the others become their UTF-8 characters.
std::string cp437ToUtf8(std::string_view text);
// The code page 437 byte of a Unicode character, or -1 when it has none.
// Characters below 0x80 map to themselves.
int cp437FromCodePoint(char32_t codePoint);

}  // namespace kartuvo

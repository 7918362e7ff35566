// File names in UTF-8 as code page 437 and as a UTF-8 terminal shows them:
// the letters both have, "?" for the rest, for controls and for bytes that
// are not UTF-8, and the columns each character takes; and every character
// of the high half, both ways, against a reference table.
#include "cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kartuvo {
namespace {

struct FileNameCase {
  const char* what;
  std::string name;      // UTF-8 bytes from the file system
  std::string cp437;     // as code page 437
  std::string terminal;  // as a UTF-8 terminal gets it
  std::string widths;    // columns of each character shown
};
void PrintTo(const FileNameCase& c, std::ostream* os) { *os << c.what; }

class FileNameText : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNameText, ConvertsEveryCharacter) {
  const FileNameCase& c = GetParam();
  EXPECT_EQ(utf8ToCp437(c.name), c.cp437);
  TerminalText shown = utf8ForTerminal(c.name);
  EXPECT_EQ(shown.bytes, c.terminal);
  EXPECT_EQ(shown.widths, c.widths);
  int columns = 0;
  for (char width : c.widths) columns += width;
  EXPECT_EQ(shown.columns, columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cp437, FileNameText,
    ::testing::Values(
        FileNameCase{"ASCII with blanks", "Penguin Adventure", "Penguin Adventure", "Penguin Adventure",
                     std::string(17, '\1')},
        FileNameCase{"letters code page 437 has", "\xC3\x91" "and\xC3\xBA", "\xA5" "and\xA3",
                     "\xC3\x91" "and\xC3\xBA", std::string(5, '\1')},
        FileNameCase{"a non-breaking blank and a box corner", "\xC2\xA0\xE2\x94\x8C", "\xFF\xDA",
                     "\xC2\xA0\xE2\x94\x8C", "\1\1"},
        FileNameCase{"wide characters code page 437 lacks", "\xE6\x97\xA5\xE6\x9C\xAC", "??",
                     "\xE6\x97\xA5\xE6\x9C\xAC", "\2\2"},
        FileNameCase{"a character beyond the basic plane", "a\xF0\x9F\x98\x80", "a?", "a\xF0\x9F\x98\x80",
                     "\1\2"},
        FileNameCase{"a letter and its combining mark are the one letter", "N\xCC\x83" "andu\xCC\x81",
                     "\xA5" "and\xA3", "N\xCC\x83" "andu\xCC\x81", std::string("\1\0\1\1\1\1\0", 7)},
        FileNameCase{"a mark code page 437 has no letter for", "e\xCC\xA3\xCC\x81", "e??", "e\xCC\xA3\xCC\x81",
                     std::string("\1\0\0", 3)},
        FileNameCase{"controls never reach the terminal", "a\x1b[2J\x07\x7F" "b", "a?[2J??b", "a?[2J??b",
                     std::string(8, '\1')},
        FileNameCase{"8-bit controls and direction overrides", "\xC2\x9B" "x\xE2\x80\xAE" "y\xEF\xBB\xBF",
                     "?x?y?", "?x?y?", std::string(5, '\1')},
        FileNameCase{"a Latin-1 byte that is no UTF-8", "\xD1" "and\xFA", "?and?", "?and?",
                     std::string(5, '\1')},
        FileNameCase{"a cut sequence: one ? per byte", "x\xE6\x97", "x??", "x??", "\1\1\1"},
        FileNameCase{"overlong forms and surrogates", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80", "????????",
                     "????????", std::string(8, '\1')},
        FileNameCase{"past U+10FFFF", "\xF4\x90\x80\x80" "z", "????z", "????z", std::string(5, '\1')}),
    [](const ::testing::TestParamInfo<FileNameCase>& info) { return "Case" + std::to_string(info.index); });

// The UTF-8 of the bytes 0x80 to 0xFF, from an outside reference rather than
// the program's own table, made once with
//   python3 -c "for b in range(128, 256): print(bytes([b]).decode('cp437').encode())"
// so a wrong or swapped entry of the program's table shows here.
constexpr const char* kReferenceHighHalf[128] = {
    "\xC3\x87", "\xC3\xBC", "\xC3\xA9", "\xC3\xA2", "\xC3\xA4", "\xC3\xA0", "\xC3\xA5", "\xC3\xA7",  // 0x80
    "\xC3\xAA", "\xC3\xAB", "\xC3\xA8", "\xC3\xAF", "\xC3\xAE", "\xC3\xAC", "\xC3\x84", "\xC3\x85",  // 0x88
    "\xC3\x89", "\xC3\xA6", "\xC3\x86", "\xC3\xB4", "\xC3\xB6", "\xC3\xB2", "\xC3\xBB", "\xC3\xB9",  // 0x90
    "\xC3\xBF", "\xC3\x96", "\xC3\x9C", "\xC2\xA2", "\xC2\xA3", "\xC2\xA5", "\xE2\x82\xA7", "\xC6\x92",  // 0x98
    "\xC3\xA1", "\xC3\xAD", "\xC3\xB3", "\xC3\xBA", "\xC3\xB1", "\xC3\x91", "\xC2\xAA", "\xC2\xBA",  // 0xA0
    "\xC2\xBF", "\xE2\x8C\x90", "\xC2\xAC", "\xC2\xBD", "\xC2\xBC", "\xC2\xA1", "\xC2\xAB", "\xC2\xBB",  // 0xA8
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1", "\xE2\x95\xA2", "\xE2\x95\x96",  // 0xB0
    "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97", "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90",  // 0xB8
    "\xE2\x94\x94", "\xE2\x94\xB4", "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",  // 0xC0
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90", "\xE2\x95\xAC", "\xE2\x95\xA7",  // 0xC8
    "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99", "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB",  // 0xD0
    "\xE2\x95\xAA", "\xE2\x94\x98", "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",  // 0xD8
    "\xCE\xB1", "\xC3\x9F", "\xCE\x93", "\xCF\x80", "\xCE\xA3", "\xCF\x83", "\xC2\xB5", "\xCF\x84",  // 0xE0
    "\xCE\xA6", "\xCE\x98", "\xCE\xA9", "\xCE\xB4", "\xE2\x88\x9E", "\xCF\x86", "\xCE\xB5", "\xE2\x88\xA9",  // 0xE8
    "\xE2\x89\xA1", "\xC2\xB1", "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7", "\xE2\x89\x88",  // 0xF0
    "\xC2\xB0", "\xE2\x88\x99", "\xC2\xB7", "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2", "\xE2\x96\xA0", "\xC2\xA0",  // 0xF8
};

TEST(Cp437, TheHighHalfMatchesTheReferenceBothWays) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string cp437(1, static_cast<char>(byte));
    const std::string utf8 = kReferenceHighHalf[byte - 0x80];
    EXPECT_EQ(cp437ToUtf8(cp437), utf8) << "byte " << std::hex << byte;
    EXPECT_EQ(utf8ToCp437(utf8), cp437) << "byte " << std::hex << byte;
  }
}

}  // namespace
}  // namespace kartuvo

// File names in UTF-8 as code page 437 and as a UTF-8 terminal shows them:
// the letters both have, "?" for the rest, for controls and for bytes that
// are not UTF-8, and the columns each character takes.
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

}  // namespace
}  // namespace kartuvo

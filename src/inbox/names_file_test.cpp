/*
 * Feeds literal byte strings to parseNamesFile, with one table row per rule on line ends,
 * comments, encoding, cleaning and refusal. Each row is parsed on its own, and the resulting lines
 * are compared in file order with the expected ones. No file is read, so readNamesFile stays
 * outside these checks.
 */
#include <gtest/gtest.h>

#include "names_file.h"

namespace kartuvo {
namespace {

struct Expected {
  unsigned number;
  const char* fileName;
  std::string name;  // compared where the line is not refused
  std::string problem;
};

TEST(NamesFile, LinesAsTheyAreRead) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Expected> lines;
  } cases[] = {
      {"one line", "a.rom\tAlpha\n", {{1, "a.rom", "Alpha", ""}}},
      {"no line end at the end", "a.rom\tAlpha", {{1, "a.rom", "Alpha", ""}}},
      {"CR LF", "a.rom\tAlpha\r\nb.rom\tBeta\r\n", {{1, "a.rom", "Alpha", ""}, {2, "b.rom", "Beta", ""}}},
      {"comments and empty lines keep the numbers", "# x\n\n\r\nb.rom\tBeta\n", {{4, "b.rom", "Beta", ""}}},
      {"a byte order mark", "\xEF\xBB\xBF" "a.rom\tAlpha\n", {{1, "a.rom", "Alpha", ""}}},
      {"blanks around the name go, the file name keeps its own", " a b.rom\t  My Game  \n",
       {{1, " a b.rom", "My_Game", ""}}},
      {"cleaned as a title: commas, quotes and brackets", "a.rom\tGame, \"X\" (Demo) [b]\n",
       {{1, "a.rom", "Game___X_~Demo~~b~", ""}}},
      {"UTF-8", "\xC3\xA9.rom\tCaf\xC3\xA9 \xE6\x97\xA5\n", {{1, "\xC3\xA9.rom", "Caf\x82__", ""}}},
      {"code page 437 where it is no UTF-8", "\x82.rom\tCaf\x82\n", {{1, "\xC3\xA9.rom", "Caf\x82", ""}}},
      {"48 bytes once cleaned", "a.rom\t" + std::string(48, 'x') + "\n", {{1, "a.rom", std::string(48, 'x'), ""}}},
      {"49 bytes once cleaned", "a.rom\t" + std::string(49, 'x') + "\n",
       {{1, "a.rom", "", "a name holds at most 48 bytes (this one has 49 once cleaned)"}}},
      {"no tab", "a.rom Alpha\n", {{1, "", "", "no tab between the file name and the name"}}},
      {"no file name", "\tAlpha\n", {{1, "", "", "no file name before the tab"}}},
      {"no name", "a.rom\t   \n", {{1, "a.rom", "", "no name after the tab"}}},
      {"a second tab", "a.rom\tAl\tpha\n", {{1, "a.rom", "", "the name holds a control character (a second tab?)"}}},
      {"a lone CR in the name", "a.rom\tAl\rpha\n",
       {{1, "a.rom", "", "the name holds a control character (a second tab?)"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<NamesFileLine> lines = parseNamesFile(c.bytes);
    // Stops the whole test on a wrong count, since the loop below indexes both vectors with the
    // same i.
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].number, c.lines[i].number);
      EXPECT_EQ(lines[i].fileName, c.lines[i].fileName);
      // Rows for refused lines leave the name "", which says nothing about what the parser stores
      // there; number, file name and problem are still compared.
      if (c.lines[i].problem.empty()) {
        EXPECT_EQ(lines[i].name, c.lines[i].name);
      }
      EXPECT_EQ(lines[i].problem, c.lines[i].problem);
    }
  }
}

}  // namespace
}  // namespace kartuvo

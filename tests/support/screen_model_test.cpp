// The screen model the terminal tests read the program's output through:
// if it were wrong, those tests could pass on a wrong screen.
#include "support/screen_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kartuvo::testing {
namespace {

struct ModelCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> rows;  // rowsFrom(0)
  int row, column;
  bool wrapWaiting;
};
// GoogleTest finds this by its name and shows a failed case by its description instead of its raw
// bytes.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.what; }

class ScreenModelBytes : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ScreenModelBytes, GiveTheGridAndTheCursor) {
  const ModelCase& c = GetParam();
  // So small a grid reaches its right edge after five characters and scrolls at the fourth line
  // feed.
  ScreenModel screen(4, 5);
  screen.feed(c.bytes);
  EXPECT_EQ(screen.rowsFrom(0), c.rows);
  EXPECT_EQ(screen.row, c.row);
  EXPECT_EQ(screen.column, c.column);
  EXPECT_EQ(screen.wrapWaiting, c.wrapWaiting);
}

// The moves of "relative moves stop at the edges" run so: after "ab" the cursor goes up to row 0,
// down to row 2 and right to column 4, where "c" makes the wrap wait. The move left to column 0
// cancels it, so "d" lands in row 2 and not in row 3. The cases are named by index because a test
// name may not hold the spaces of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    TerminalTests, ScreenModelBytes,
    ::testing::Values(
        ModelCase{"a full row waits for the next character", "abcde", {"abcde"}, 0, 4, true},
        ModelCase{"which goes to the next row", "abcdef", {"abcde", "f"}, 1, 1, false},
        ModelCase{"CR LF after a full row leaves no empty row", "abcde\r\nf", {"abcde", "f"}, 1, 1, false},
        ModelCase{"LF at the bottom scrolls", "1\r\n2\r\n3\r\n4\r\n5", {"2", "3", "4", "5"}, 3, 1, false},
        ModelCase{"BS and CR move back", "abc\bX\rY", {"YbX"}, 0, 1, false},
        ModelCase{"ESC[row;colH and ESC[H", "\x1b[2;3Hx\x1b[Hy", {"y", "  x"}, 0, 1, false},
        ModelCase{"relative moves stop at the edges", "ab\x1b[9A\x1b[2B\x1b[9C" "c\x1b[9D" "d",
                  {"ab", "", "d   c"}, 2, 1, false},
        ModelCase{"ESC[K and ESC[0K erase to the end of the row", "abcde\r\nfghij\x1b[1;3H\x1b[K\x1b[2;2H\x1b[0K",
                  {"ab", "f"}, 1, 1, false},
        ModelCase{"ESC[J erases to the end of the screen", "abcde\r\nfghij\r\nk\x1b[1;4H\x1b[J", {"abc"}, 0, 3,
                  false},
        ModelCase{"ESC[2J clears everything, the cursor stays", "ab\r\ncd\x1b[2J", {}, 1, 2, false},
        ModelCase{"SGR changes no cell; UTF-8 is one cell", "\x1b[97m\xc3\xb1\x1b[0m\xe2\x98\xba!", {"\xc3\xb1\xe2\x98\xba!"},
                  0, 3, false},
        ModelCase{"BEL changes no cell", "a\ab", {"ab"}, 0, 2, false}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TerminalTests, ScreenModelCountsBells) {
  ScreenModel screen(4, 5);
  screen.feed("\a\ax\a");
  EXPECT_EQ(screen.bells, 3);
}

// A resize keeps the rows, cut or widened, and the cursor on its row.
TEST(TerminalTests, ScreenModelResizesLikeXterm) {
  ScreenModel screen(4, 8);
  screen.feed("abcdefgh\r\nijk");
  screen.resize(4, 4);
  EXPECT_EQ(screen.rowsFrom(0), (std::vector<std::string>{"abcd", "ijk"}));
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 3);
  // The cursor is in the new last column, so "l" fills it and "m" wraps to the next row.
  screen.feed("lm");
  EXPECT_EQ(screen.rowsFrom(0), (std::vector<std::string>{"abcd", "ijkl", "m"}));
  screen.resize(4, 10);
  // The cells cut at width 4 do not come back when the screen widens, so column 5 is blank until
  // "xyz" is written there.
  screen.feed("\x1b[1;5Hxyz");
  EXPECT_EQ(screen.rowsFrom(0), (std::vector<std::string>{"abcdxyz", "ijkl", "m"}));
  // The cursor is on row 0 after "xyz", so no row is taken from the top and "m" is lost.
  screen.resize(2, 10);  // fewer rows: those below the cursor go
  EXPECT_EQ(screen.rowsFrom(0), (std::vector<std::string>{"abcdxyz", "ijkl"}));
}

}  // namespace
}  // namespace kartuvo::testing

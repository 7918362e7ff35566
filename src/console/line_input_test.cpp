// The value rules of a typed line: what promptLine returns for it, or that
// it is rejected ("Redo from start").
#include "line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kartuvo {
namespace {

// An empty value and no value differ: "" is an accepted empty answer, nullopt makes promptLine ask
// again.
struct ValueCase {
  const char* what;
  std::string line;
  std::optional<std::string> value;  // nothing: rejected
};
// Shows the description in GoogleTest's output, as the test names themselves carry just an index.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

class LineValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LineValue, FollowsTheValueRules) {
  // The optionals are compared whole, so an empty string returned where a rejection is expected
  // fails.
  const ValueCase& c = GetParam();
  EXPECT_EQ(lineValue(c.line), c.value) << c.what;
}

const std::optional<std::string> kRejected = std::nullopt;

// A value is rejected when anything but blanks, tabs and LF is left after it. In "Game," the value
// ends at the comma, index 4, and the comma itself is what remains; in "\"a\"\"" the second quote
// closes at index 2 and the third remains. An unquoted value loses trailing blanks alone: in
// "Game\t  " the search from the end stops at the tab, so the tab is kept. After a closing quote,
// tabs and LF are skipped as well. The row of 255 bytes shows that lineValue does not shorten a
// line of the greatest length the readers deliver.
INSTANTIATE_TEST_SUITE_P(
    LineInput, LineValue,
    ::testing::Values(ValueCase{"plain text", "Game", "Game"},
                      ValueCase{"blanks at both ends go", "   Game  ", "Game"},
                      ValueCase{"inner blanks stay", "My  Game", "My  Game"},
                      ValueCase{"tabs and LF at the start go", "\t\n \tGame", "Game"},
                      ValueCase{"a tab at the end stays", "Game\t", "Game\t"},
                      ValueCase{"blanks after a tab at the end go, the tab stays", "Game\t  ", "Game\t"},
                      ValueCase{"a LF at the end stays (only blanks are cut)", "Game\n", "Game\n"},
                      ValueCase{"letter case and forbidden characters are untouched", "a.B;c*?", "a.B;c*?"},
                      ValueCase{"an empty line", "", ""}, ValueCase{"a line of blanks only", "     ", ""},
                      ValueCase{"blanks and tabs only", " \t \t", ""},
                      ValueCase{"a comma ends the value and rejects the line", "Game, Demo", kRejected},
                      ValueCase{"a comma at the end still rejects", "Game,", kRejected},
                      ValueCase{"a comma alone", ",", kRejected},
                      ValueCase{"quoted: blanks inside stay", "  \"  Game  \"  ", "  Game  "},
                      ValueCase{"quoted: a comma inside is kept", "\"Game, Demo\"", "Game, Demo"},
                      ValueCase{"quoted: no closing quote runs to the end", "\"  Game  ", "  Game  "},
                      ValueCase{"quoted: an opening quote alone", "\"", ""},
                      ValueCase{"quoted: two quotes", "\"\"", ""},
                      ValueCase{"quoted: tabs after the closing quote are skipped", "\"Game\"\t \n", "Game"},
                      ValueCase{"quoted: text after the closing quote rejects", "\"Game\" Demo", kRejected},
                      ValueCase{"quoted: a comma after the closing quote rejects", "\"Game\",", kRejected},
                      ValueCase{"quoted: a third quote rejects", "\"a\"\"", kRejected},
                      ValueCase{"a quote inside an unquoted value is kept", "My \"Game\"", "My \"Game\""},
                      ValueCase{"255 bytes pass whole", std::string(255, 'x'), std::string(255, 'x')},
                      ValueCase{"code page 437 bytes pass", "A\xa4o", "A\xa4o"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace kartuvo

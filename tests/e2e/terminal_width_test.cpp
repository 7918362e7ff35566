// The line editor on terminals of other widths than 80 columns, and across a
// resize: what the terminal shows, read back through the screen model, must
// be the prompt's row and the line laid out at the terminal's width, with
// the cursor in its place and nothing left over; the stored value is the
// edited line's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/screen_model.h"
#include "support/screen_watch.h"

namespace kartuvo::testing {
namespace {

const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kRight = "\x1b[C";
const std::string kInsert = "\x1b[2~", kDelete = "\x1b[3~", kBackspace = "\x7f";
const std::string kCutToEnd = "\x0b";  // Ctrl+K

// 150 characters that tell every place of the line apart (no blank, no comma).
std::string longLine() {
  const std::string symbols = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string line;
  for (int i = 0; i < 150; ++i) line += symbols[static_cast<std::size_t>(i) % symbols.size()];
  return line;
}

std::string times(const std::string& key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += key;
  return keys;
}

// The rows a terminal of `width` columns shows for the text.
std::vector<std::string> rowsOf(const std::string& text, int width) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(width))
    rows.push_back(text.substr(at, static_cast<std::size_t>(width)));
  return rows;
}

// `kartuvo -EDIT` over a one-record database named "Old", on a terminal of
// the given width, stopped at the rename prompt "> ".
struct EditSession {
  TempDir dir;
  ScreenModel vt;
  std::unique_ptr<PtySession> session;
  std::size_t fed = 0;
  int promptRow = -1;
  std::vector<std::string> above;  // the rows above the prompt's, as they must stay

  explicit EditSession(int columns) : vt(25, columns) {
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", databaseBytes({"Old"}));
    PtyOptions options;
    options.columns = columns;
    session = std::make_unique<PtySession>(dir, std::vector<std::string>{"-EDIT"}, options);
  }

  bool waitUntil(const std::function<bool()>& done) {
    return feedScreenUntil(*session, vt, fed, done);
  }

  bool atPromptRow() { return vt.rowText(vt.row) == ">" && vt.column == 2; }

  bool atRenamePrompt() {
    if (!waitUntil([&] { return atPromptRow(); })) return false;
    session->send("old\r");
    if (!waitUntil([&] {
          return session->screen.find("without rename ROM") != std::string::npos && atPromptRow();
        }))
      return false;
    promptRow = vt.row;
    takeRowsAbove();
    return true;
  }

  void takeRowsAbove() {
    above.clear();
    for (int r = 0; r < promptRow; ++r) above.push_back(vt.rowText(r));
  }

  std::vector<std::string> rowsAbove() const {
    std::vector<std::string> rows;
    for (int r = 0; r < promptRow; ++r) rows.push_back(vt.rowText(r));
    return rows;
  }

  // The screen shows the rows above as they were, then "> " and the line at
  // the terminal's width and nothing below; the cursor stands after
  // `cursor` characters of the line.
  bool shows(const std::string& line, int cursor) const {
    int offset = 2 + cursor;
    std::vector<std::string> expected = rowsOf("> " + line, vt.columns);
    expected.front() = expected.front() == "> " ? ">" : expected.front();
    return rowsAbove() == above && vt.rowsFrom(promptRow) == expected &&
           vt.row == promptRow + offset / vt.columns && vt.column == offset % vt.columns && !vt.wrapWaiting;
  }

  std::string describe() const {
    std::string text = "cursor at row " + std::to_string(vt.row - promptRow) + " of the line, column " +
                       std::to_string(vt.column + 1) + "; rows from the prompt's:\n";
    for (const std::string& row : vt.rowsFrom(promptRow)) text += "[" + row + "]\n";
    return text;
  }

  void resize(int columns) {
    // Both sides at the same moment: the model takes the bytes written from
    // here on at the new width.
    vt.resize(25, columns);
    takeRowsAbove();
    session->resize(25, columns);
  }

  int finish() {
    int status = session->waitExit(10000);
    vt.feed(session->screen.substr(fed));
    fed = session->screen.size();
    return status;
  }

  std::string storedName() const { return dir.read("system/msx.dat").substr(64, 48); }
};

struct Step {
  std::string keys;
  std::string line;
  int cursor;
};

// Keys typed in steps (each waits until the screen shows its line), then
// Enter; the last step's line is the stored name.
void typeSteps(EditSession& edit, const std::vector<Step>& steps, const std::string& what) {
  for (const Step& step : steps) {
    edit.session->send(step.keys);
    EXPECT_TRUE(edit.waitUntil([&] { return edit.shows(step.line, step.cursor); }))
        << what << ": expected the line\n[" << step.line << "] with the cursor after " << step.cursor
        << " characters; " << edit.describe();
  }
}

class AnyWidth : public ::testing::TestWithParam<int> {};

// A long line typed and edited across the row boundary: Backspace from the
// first place of the second row, End and Backspace, Ctrl+K that leaves a
// short second row, Home with Delete and Insert, Escape that erases every
// row, then a short name and Enter.
TEST_P(AnyWidth, ALongLineIsEditedOnTheRightRows) {
  const int width = GetParam();
  EditSession edit(width);
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  const std::string p = longLine();
  const int boundary = width - 2;  // the line's first character on the second row
  std::string line = p;
  std::vector<Step> steps;
  steps.push_back({p, line, 150});
  steps.push_back({kHome + times(kRight, boundary), line, boundary});
  line.erase(static_cast<std::size_t>(boundary - 1), 1);
  steps.push_back({kBackspace, line, boundary - 1});
  line.erase(static_cast<std::size_t>(boundary - 2), 1);
  steps.push_back({kBackspace, line, boundary - 2});
  line.pop_back();
  steps.push_back({kEnd + kBackspace, line, static_cast<int>(line.size())});
  line.erase(static_cast<std::size_t>(boundary + 5));
  steps.push_back({kHome + times(kRight, boundary + 5) + kCutToEnd, line, boundary + 5});
  line.erase(0, 3);
  steps.push_back({kHome + kDelete + kDelete + kDelete, line, 0});
  line.insert(0, "ZZ");
  steps.push_back({kInsert + "ZZ", line, 2});
  steps.push_back({"\x1b", "", 0});
  steps.push_back({"Short", "Short", 5});
  typeSteps(edit, steps, std::to_string(width) + " columns");
  edit.session->send("\r");
  EXPECT_EQ(edit.finish(), 0);
  EXPECT_EQ(edit.storedName(), nameField("Short"));
  EXPECT_EQ(edit.vt.rowText(edit.promptRow), "> Short");
}

INSTANTIATE_TEST_SUITE_P(LineEditor, AnyWidth, ::testing::Values(40, 60, 80, 132),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Columns";
                         });

struct ResizeCase {
  int from;
  int to;
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.from << " to " << c.to << " columns"; }

class Resized : public ::testing::TestWithParam<ResizeCase> {};

// A resize with the cursor in the middle of a 150-character line: the line
// is drawn again at the new width with the cursor in its place; typing
// (overwriting, then inserting at the start), Ctrl+K and Enter go on there.
TEST_P(Resized, TheLineIsDrawnAgainAtTheNewWidth) {
  const ResizeCase& c = GetParam();
  EditSession edit(c.from);
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  const std::string p = longLine();
  typeSteps(edit, {{p, p, 150}, {kHome + times(kRight, 75), p, 75}}, "before the resize");
  edit.resize(c.to);
  EXPECT_TRUE(edit.waitUntil([&] { return edit.shows(p, 75); })) << "after the resize: " << edit.describe();
  std::string line = p;
  line.replace(75, 3, "XYZ");
  std::string inserted = "New" + line;
  std::string cut = inserted.substr(0, 40);
  typeSteps(edit,
            {{"XYZ", line, 78},
             {kHome + kInsert + "New", inserted, 3},
             {times(kRight, 37) + kCutToEnd, cut, 40}},
            "after the resize");
  edit.session->send("\r");
  EXPECT_EQ(edit.finish(), 0);
  EXPECT_EQ(edit.storedName(), nameField(cut));
  std::vector<std::string> rows = rowsOf("> " + cut, c.to);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(edit.vt.rowText(edit.promptRow + static_cast<int>(i)), rows[i]);
}

INSTANTIATE_TEST_SUITE_P(LineEditor, Resized,
                         ::testing::Values(ResizeCase{80, 40}, ResizeCase{40, 132}, ResizeCase{132, 60}),
                         [](const ::testing::TestParamInfo<ResizeCase>& info) {
                           return std::to_string(info.param.from) + "To" + std::to_string(info.param.to);
                         });

}  // namespace
}  // namespace kartuvo::testing

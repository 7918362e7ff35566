/*
 * Bytes enter through feed, which passes finished characters to put and finished escape sequences
 * to csi, while controls such as CR act at once. An unfinished sequence or character stays in
 * pending between calls, so the output may be cut at any byte. All of them share one cursor, which
 * the moves clamp to the grid because put writes to its cell without a check.
 */
#include "support/screen_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kartuvo::testing {

ScreenModel::ScreenModel(int rowCount, int columnCount) : rows(rowCount), columns(columnCount) { clear(); }

void ScreenModel::clear() {
  cells.assign(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(columns), " "));
}

// The column stays as it is, since only CR returns it to 0. At the bottom the top row is dropped
// and a blank one added, so the grid keeps its height and the cursor its row.
void ScreenModel::lineFeed() {
  if (row == rows - 1) {
    cells.erase(cells.begin());
    cells.emplace_back(static_cast<std::size_t>(columns), " ");
  } else {
    ++row;
  }
}

void ScreenModel::put(const std::string& character) {
  // The wrap is done only when another character comes, so a full last row does not scroll the
  // screen by itself.
  if (wrapWaiting) {
    column = 0;
    lineFeed();
    wrapWaiting = false;
  }
  cells[row][column] = character;
  if (column == columns - 1) wrapWaiting = true;
  else ++column;
}

void ScreenModel::csi(const std::string& parameters, char final) {
  int n = parameters.empty() ? 1 : std::atoi(parameters.c_str());
  // A count of 0 moves by one, as a missing count does. J and K read the parameter text instead,
  // because for them 0 is a mode.
  if (n == 0) n = 1;
  auto blank = [&](int r, int from, int to) {
    for (int c = from; c < to; ++c) cells[r][c] = " ";
  };
  switch (final) {
    case 'A': row = std::max(0, row - n); break;
    case 'B': row = std::min(rows - 1, row + n); break;
    case 'C': column = std::min(columns - 1, column + n); break;
    case 'D': column = std::max(0, column - n); break;
    case 'H': {
      int r = 1, c = 1;
      // Numbers that are missing keep their 1, so an empty parameter goes to the top left corner.
      std::sscanf(parameters.c_str(), "%d;%d", &r, &c);
      row = std::clamp(r, 1, rows) - 1;
      column = std::clamp(c, 1, columns) - 1;
      break;
    }
    case 'J':
      if (parameters == "2") {
        clear();
      } else {
        blank(row, column, columns);
        for (int r = row + 1; r < rows; ++r) blank(r, 0, columns);
      }
      break;
    case 'K':
      if (parameters.empty() || parameters == "0") blank(row, column, columns);
      break;
    default: break;  // colours and the rest change no cell
  }
  wrapWaiting = false;
}

void ScreenModel::feed(const std::string& bytes) {
  for (char ch : bytes) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (!pending.empty()) {
      pending += ch;
      if (pending[0] == '\x1b') {
        if (pending.size() == 2 && byte != '[') pending.clear();  // ESC x: ignored
        else if (pending.size() > 2 && byte >= 0x40 && byte <= 0x7E) {
          // Without ESC, [ and the final byte: ESC[2;3H has 6 bytes, and the 3 from index 2 give
          // "2;3".
          csi(pending.substr(2, pending.size() - 3), ch);
          pending.clear();
        }
      } else {
        unsigned char lead = static_cast<unsigned char>(pending[0]);
        // The lead byte tells the length, so E2 waits for three bytes before put gets them as one
        // cell.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (pending.size() == length) {
          put(pending);
          pending.clear();
        }
      }
      continue;
    }
    if (byte == 0x1B || byte >= 0xC0) pending = ch;
    else if (byte == '\r') column = 0, wrapWaiting = false;
    else if (byte == '\n') lineFeed(), wrapWaiting = false;
    else if (byte == '\b') column = std::max(0, column - 1), wrapWaiting = false;
    else if (byte == '\a') ++bells;
    else if (byte >= 0x20) put(std::string(1, ch));
  }
}

void ScreenModel::resize(int newRows, int newColumns) {
  // The kept rows get the new width here, because the resize of the grid below gives it only to
  // rows it adds.
  for (auto& line : cells) line.resize(static_cast<std::size_t>(newColumns), " ");
  // Fewer rows: the top ones go, as far as the cursor needs.
  while (static_cast<int>(cells.size()) > newRows && row > 0 && row >= newRows) {
    cells.erase(cells.begin());
    --row;
  }
  // Rows still too many are cut from the bottom. From 4 rows to 2 with the cursor on row 3, the
  // loop has already dropped two from the top and left the cursor on row 1.
  cells.resize(static_cast<std::size_t>(newRows), std::vector<std::string>(static_cast<std::size_t>(newColumns), " "));
  rows = newRows;
  columns = newColumns;
  row = std::min(row, rows - 1);
  column = std::min(column, columns - 1);
  wrapWaiting = false;
}

std::string ScreenModel::rowText(int r) const {
  std::string text;
  for (const auto& cell : cells[r]) text += cell;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> ScreenModel::rowsFrom(int first) const {
  std::vector<std::string> texts;
  for (int r = first; r < rows; ++r) texts.push_back(rowText(r));
  while (!texts.empty() && texts.back().empty()) texts.pop_back();
  return texts;
}

}  // namespace kartuvo::testing

// A terminal screen for the tests: it interprets the bytes a program wrote
// to a terminal of a given size into a grid of cells with a cursor, as an
// xterm-like terminal does. Printable characters (a UTF-8 character is one
// cell) with the wrap that waits after the last column, CR, LF (scrolling at
// the bottom), BS, BEL (counted), ESC[H, ESC[row;colH, ESC[nA/B/C/D,
// ESC[K, ESC[0K, ESC[J, ESC[2J; SGR and other sequences change no cell.
// A resize keeps the rows, cut at the new width or widened with blanks, and
// the cursor on its row, as xterm does.
#pragma once

#include <string>
#include <vector>

namespace kartuvo::testing {

struct ScreenModel {
  int rows = 25;
  int columns = 80;
  std::vector<std::vector<std::string>> cells;  // [row][column], one character each
  int row = 0;     // the cursor, counted from 0
  int column = 0;
  bool wrapWaiting = false;  // a character was just written in the last column
  int bells = 0;
  std::string pending;  // an unfinished sequence or UTF-8 character

  explicit ScreenModel(int rows = 25, int columns = 80);
  void feed(const std::string& bytes);
  void resize(int newRows, int newColumns);
  // The row's text without the blanks at its end.
  std::string rowText(int r) const;
  // The text of the rows from `first` to the bottom, each without its
  // trailing blanks, with the empty rows at the bottom left off.
  std::vector<std::string> rowsFrom(int first) const;

  void clear();
  void lineFeed();
  void put(const std::string& character);
  void csi(const std::string& parameters, char final);
};

}  // namespace kartuvo::testing

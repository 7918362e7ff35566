// The progress display of the database sort. Pass i of the sort compares
// record i with each record j from i to count, and each comparison has its
// line on row 2:
//
//   Done: 3 <=> 7  ->  30 %
//
// (label, i, "<=>", j, " -> ", percent, "% "), each printed over the last
// without clearing the row. A redirected output gets the line of the last
// comparison of each pass only (j = count): count lines in all, the last one
// at 100 %, so its size grows with the count and not with its square; no
// pass, no line, for an empty catalogue. A terminal gets at most about 20
// repaints a second and, at the end, the row exactly as all the lines would
// have left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"

namespace kartuvo {

// How numbers are written on the line; the console's number format unless a
// test gives another.
struct NumberTexts {
  std::string (*text)(std::uint32_t number);
  std::size_t (*width)(std::uint32_t number);  // text(number).size(), cheaply
};
NumberTexts consoleNumberTexts();

// The integer part of 100 i / count.
std::uint32_t progressPercent(std::uint32_t i, std::uint32_t count);

// The line for the comparison of record i with record j.
std::string progressLine(std::string_view label, std::uint32_t i, std::uint32_t j, std::uint32_t count,
                         const NumberTexts& numbers = consoleNumberTexts());

// Row 2 after every line of a sort of `count` records has been printed over
// the one before: each column shows the character of the last line that
// reached it, so a shorter line leaves the tail of a longer one visible.
std::string finalProgressRow(std::string_view label, std::uint32_t count,
                             const NumberTexts& numbers = consoleNumberTexts());

struct SortProgress {
  Console& screen;
  std::string_view label = {};
  std::uint32_t count = 0;
  std::int64_t lastPaint = 0;
  bool painted = false;

  // Every comparison of the passes first .. last has been made.
  void showPasses(std::uint32_t first, std::uint32_t last);
  // After the last pass: on a terminal, row 2 as the whole run leaves it.
  // The cursor ends at the start of row 3, as after the last line's line end.
  void finish();
};

}  // namespace kartuvo

#include "sort_progress.h"

#include <vector>

#include "terminal.h"
#include "console.h"

namespace kartuvo {

namespace {

constexpr std::int64_t kRepaintMilliseconds = 50;

std::string consoleText(std::uint32_t number) { return formatNumber(number); }

// Below 10,000,000 the console writes a number as a blank, its digits and a
// blank; larger ones may take the E form, whose length goes up and down.
std::size_t consoleWidth(std::uint32_t number) {
  if (number >= 10000000) return formatNumber(number).size();
  std::size_t digits = 1;
  for (std::uint32_t rest = number; rest >= 10; rest /= 10) ++digits;
  return digits + 2;
}

void paintRow(Console& screen, const std::string& text) {
  screen.moveCursor(2, 1);
  screen.printText(text);
  screen.endLine();
  screen.flush();
}

}  // namespace

NumberTexts consoleNumberTexts() { return {consoleText, consoleWidth}; }

std::uint32_t progressPercent(std::uint32_t i, std::uint32_t count) {
  return static_cast<std::uint32_t>(std::uint64_t{100} * i / count);
}

std::string progressLine(std::string_view label, std::uint32_t i, std::uint32_t j, std::uint32_t count,
                         const NumberTexts& numbers) {
  std::string line(label);
  line += numbers.text(i);
  line += "<=>";
  line += numbers.text(j);
  line += " -> ";
  line += numbers.text(progressPercent(i, count));
  line += "% ";
  return line;
}

// The lines are walked from the last one back: the last line gives the first
// columns, and an earlier line adds columns only when it is longer than every
// line after it. Within pass i the lines differ only in the text of j, so the
// latest line of the pass that reaches a column is the one of the largest j
// whose text is long enough; latestOfWidth keeps that j for each length.
std::string finalProgressRow(std::string_view label, std::uint32_t count, const NumberTexts& numbers) {
  std::string row;
  std::vector<std::uint32_t> latestOfWidth(1, 0);  // [w]: largest j >= i with width(j) >= w
  const std::size_t fixedWidth = label.size() + 3 + 4 + 2;
  for (std::uint32_t i = count; i >= 1; --i) {
    std::size_t width = numbers.width(i);
    while (latestOfWidth.size() <= width) latestOfWidth.push_back(i);
    std::size_t base = fixedWidth + width + numbers.width(progressPercent(i, count));
    for (;;) {
      std::size_t needed = row.size() + 1 > base ? row.size() + 1 - base : 1;
      if (needed >= latestOfWidth.size()) break;
      std::string line = progressLine(label, i, latestOfWidth[needed], count, numbers);
      row += line.substr(row.size());
    }
  }
  return row;
}

void SortProgress::showPasses(std::uint32_t first, std::uint32_t last) {
  if (!screen.terminal()) {
    // The line of each pass's last comparison, record i with record count,
    // its parts printed one by one as the line is made.
    const std::string countText = formatNumber(count);
    for (std::uint32_t i = first; i <= last; ++i) {
      if (screen.broken()) return;  // the reader went away; nobody gets the rest
      screen.moveCursor(2, 1);
      screen.printText(label);
      screen.printText(formatNumber(i));
      screen.printText("<=>");
      screen.printText(countText);
      screen.printText(" -> ");
      screen.printText(formatNumber(progressPercent(i, count)));
      screen.printText("% ");
      screen.endLine();
    }
    return;
  }
  if (last >= count) return;  // the last pass is painted by finish
  std::int64_t now = platform::monotonicMilliseconds();
  if (painted && now - lastPaint < kRepaintMilliseconds) return;
  paintRow(screen, progressLine(label, last, count, count));
  lastPaint = now;
  painted = true;
}

void SortProgress::finish() {
  if (count == 0 || !screen.terminal()) return;
  paintRow(screen, finalProgressRow(label, count));
}

}  // namespace kartuvo

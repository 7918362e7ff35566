/*
 * Buffers text and control sequences for a terminal, a redirected output or a caller's own buffer,
 * while tracking the cursor on an 80-column screen. The print methods break the line first if a
 * text does not fit, then add to pending_, note in shownRow_ what a person sees, and let settle
 * decide whether to flush. With a terminal, sequences share pending_ with the text, which keeps
 * both in order. Number formatting stands apart and touches no console state.
 */
#include "console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "terminal.h"
#include "terminal_sequences.h"
#include "cp437.h"
#include "failure.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace console_sites;  // the location codes, sites.def
constexpr std::size_t kFlushThreshold = 1 << 16;
constexpr std::int64_t kTerminalFlushMs = 50;

std::string colourChange(int foreground) {
  return foreground == kNormalColour ? platform::normalColourSequence() : platform::colourSequence(foreground);
}

}  // namespace

ConsoleSetup consoleSetupOfStreams() {
  ConsoleSetup setup;
  setup.terminal = platform::standardOutputIsTerminal();
  setup.utf8 = setup.terminal && platform::localeIsUtf8();
  setup.colours = setup.terminal && !platform::coloursDisabled();
  setup.watched = setup.terminal;
  setup.keyboard = platform::standardInputIsTerminal();
  setup.read = platform::standardOutputIsRead();
  // With the output redirected but a person at the keyboard, finished rows are also remembered in
  // the form that person's terminal can show.
  setup.echo = !setup.terminal && setup.keyboard;
  setup.echoUtf8 = setup.echo && platform::localeIsUtf8();
  return setup;
}

void Console::setScreenColours(int foreground, int /*background*/, int /*border*/) {
  // No real colour is -1, so setColour cannot take the new colour for the current one and skip its
  // sequence.
  colour_ = -1;
  setColour(foreground);
}

void Console::setColour(int foreground) {
  if (foreground == colour_) return;
  colour_ = foreground;
  if (setup_.terminal && setup_.colours) pending_ += colourChange(foreground);
}

void Console::clearScreen() {
  if (!setup_.terminal) return;
  pending_ += platform::clearScreenSequence();
  row_ = 1;
  column_ = 1;
  shownRow_ = {};
}

// The range is checked before the terminal test, so a bad position ends the run even when the
// output is redirected.
void Console::moveCursor(int toRow, int toColumn) {
  if (toRow < 1 || toRow > kScreenRows || toColumn < 1 || toColumn > kScreenColumns)
    failRun(ErrorNumber::IllegalFunctionCall, kSiteMoveCursor,
            {"screen", "row " + std::to_string(toRow) + ", column " + std::to_string(toColumn) +
                           " is outside the 80 x 25 screen"});
  if (!setup_.terminal) return;
  pending_ += platform::cursorToSequence(toRow, toColumn);
  row_ = toRow;
  column_ = toColumn;
  shownRow_ = {};
  // The skipped columns count as cells already used: moving to column 11 sets both to 10.
  shownRow_.indent = shownRow_.cells = toColumn - 1;
}

void Console::emit(std::string_view text) {
  if (text.empty()) return;
  if (setup_.terminal) {
    std::string shown = cp437ForTerminal(text, setup_.utf8);
    pending_ += shown;
    // The cell count comes from the code page 437 text, one byte per column; the converted text
    // may have more bytes.
    noteShown(shown, static_cast<int>(text.size()));
    advance(static_cast<int>(text.size()));
  } else {
    pending_.append(text.data(), text.size());
    column_ += static_cast<int>(text.size());
    if (setup_.echo) noteShown(cp437ForTerminal(text, setup_.echoUtf8), static_cast<int>(text.size()));
  }
  settle(false);
}

// The cursor waits after column 80; the next character starts a new row.
void Console::advance(int count) {
  // Without this, an empty advance at column 81 would wrap to the next row.
  if (count == 0) return;
  int used = column_ - 1;
  if (used == kScreenColumns) {
    used = 0;
    if (row_ < kScreenRows - 1) ++row_;
  }
  used += count;
  // Exactly 80 used cells do not wrap but leave column_ at 81. From column 1, a count of 170 goes
  // to 90, then 10: two rows down, column 11.
  while (used > kScreenColumns) {
    used -= kScreenColumns;
    if (row_ < kScreenRows - 1) ++row_;
  }
  column_ = used + 1;
}

// Moves the cursor and notes the row without adding to pending_, so the text is not written a
// second time.
void Console::noteTyped(std::string_view shown, int count) {
  advance(count);
  noteShown(shown, count);
}

// A person watching a terminal sees each line when it ends, and the
// progress within a line at least every few hundredths of a second; a
// redirected output is written in large blocks.
void Console::settle(bool lineEnded) {
  if (setup_.watched) {
    // No timer runs: text held back here waits for a later print, line end or flush.
    if (lineEnded || platform::monotonicMilliseconds() - lastFlushMs_ >= kTerminalFlushMs) flush();
  } else if (pending_.size() >= kFlushThreshold) {
    flush();
  }
}

void Console::printText(std::string_view text) {
  // At column 71 the room is 10, so 11 characters start a new line while 10 stay. At column 1 a
  // text longer than the row is printed as it is, since a new line would not help.
  int room = kScreenColumns + 1 - column_;
  if (static_cast<int>(text.size()) > room && column_ != 1) endLine();
  emit(text);
}

void Console::printFileSystemText(std::string_view text) {
  if (!setup_.terminal && setup_.echoUtf8) {
    // The output gets the name in code page 437 under the fit rule; the
    // UTF-8 terminal the user types at shows it as its characters.
    std::string bytes = utf8ToCp437(text);
    int room = kScreenColumns + 1 - column_;
    if (static_cast<int>(bytes.size()) > room && column_ != 1) endLine();
    if (bytes.empty()) return;
    pending_ += bytes;
    column_ += static_cast<int>(bytes.size());
    TerminalText shown = utf8ForTerminal(text);
    noteShown(shown.bytes, shown.columns);
    settle(false);
    return;
  }
  if (!setup_.terminal || !setup_.utf8) {
    printText(utf8ToCp437(text));
    return;
  }
  TerminalText shown = utf8ForTerminal(text);
  int room = kScreenColumns + 1 - column_;
  // The fit is measured in columns, because a UTF-8 name can have more bytes than columns.
  if (shown.columns > room && column_ != 1) endLine();
  if (shown.bytes.empty()) return;
  pending_ += shown.bytes;
  noteShown(shown.bytes, shown.columns);
  for (char width : shown.widths) stepOver(width);
  settle(false);
}

// A character is never split across rows: width 2 at column 80 moves to the next row and leaves
// column_ at 3. Width 0 moves nothing, even at column 81.
void Console::stepOver(int width) {
  int used = column_ - 1;
  if (used + width > kScreenColumns) {
    used = 0;
    if (row_ < kScreenRows - 1) ++row_;
  }
  column_ = used + width + 1;
}

void Console::printNumber(double number) { printText(formatNumber(number)); }

void Console::endLine() {
  pending_ += "\r\n";
  if (setup_.echo) {
    // The text is moved out, so shownRow_ has to be reset below before it is used again.
    shownLines_.push_back(std::move(shownRow_.text));
    if (shownLines_.size() > kEchoedLines) shownLines_.pop_front();
  }
  shownRow_ = {};
  column_ = 1;
  if (row_ < kScreenRows - 1) ++row_;
  settle(true);
}

void Console::printLine(std::string_view text) {
  printText(text);
  endLine();
}

void Console::bell() {
  // With the output redirected, the bell goes straight to the controlling terminal and stays out
  // of the output.
  if (setup_.terminal) pending_ += platform::kBell;
  else if (setup_.keyboard) writeControl(std::string(1, platform::kBell));
}

void Console::writeControl(std::string_view sequence) {
  if (setup_.terminal) pending_.append(sequence.data(), sequence.size());
  else platform::writeControllingTerminal(sequence.data(), sequence.size());
}

void Console::flush() {
  if (setup_.watched) lastFlushMs_ = platform::monotonicMilliseconds();
  if (pending_.empty()) return;
  if (setup_.output != nullptr) {
    setup_.output->append(pending_);
  } else if (!broken_) {
    if (int error = platform::writeStandardOutput(pending_.data(), pending_.size())) {
      // After the first failed write, later text is dropped and brokenError_ keeps that first
      // error.
      broken_ = true;
      brokenError_ = error;
    }
  }
  pending_.clear();
}

void Console::noteShown(std::string_view shown, int cells) {
  shownRow_.text.append(shown.data(), shown.size());
  shownRow_.cells += cells;
}

void Console::forgetShownLines() {
  shownLines_.clear();
  shownRow_ = {};
}

// The result starts with "-" or a blank and ends with a blank: 42 gives " 42 ".
std::string formatNumber(double number) {
  std::string sign = number < 0 ? "-" : " ";
  double magnitude = std::fabs(number);
  // 9999999 is still written in plain digits; 10000000 falls through and becomes " 1E+07 ".
  if (magnitude == std::floor(magnitude) && magnitude < 1e7) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    return sign + digits + " ";
  }
  // Seven significant digits, rounded half up on the decimal digits.
  char wide[40];
  std::snprintf(wide, sizeof wide, "%.16e", magnitude);
  std::string mantissa;
  for (const char* p = wide; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mantissa += *p;
  int exponent = std::atoi(std::strchr(wide, 'e') + 1);
  // The eighth digit has to be read before resize cuts it off. For 10000005 it is 5, which gives
  // 1.000001E+07.
  bool roundUp = mantissa.size() > 7 && mantissa[7] >= '5';
  mantissa.resize(7);
  if (roundUp) {
    int i = 6;
    while (i >= 0 && mantissa[i] == '9') mantissa[i--] = '0';
    if (i >= 0) {
      ++mantissa[i];
    } else {
      // Every digit was 9 and is now 0: 9999999.6 becomes 1000000 with the exponent raised from 6
      // to 7, so it prints as 1E+07.
      mantissa.insert(mantissa.begin(), '1');
      mantissa.pop_back();
      ++exponent;
    }
  }
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  std::string body;
  int digitsAfterPoint = static_cast<int>(mantissa.size()) - 1 - exponent;
  // 0.012345678 rounds to 1234568 with exponent -2, needing 8 decimals, so it prints as
  // 1.234568E-02.
  if (exponent >= 7 || digitsAfterPoint > 7) {
    body = mantissa.substr(0, 1);
    if (mantissa.size() > 1) body += "." + mantissa.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body += tail;
  } else if (exponent < 0) {
    // No zero stands before the point: 0.05 has mantissa 5 and exponent -2, giving ".05".
    body = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  } else if (static_cast<int>(mantissa.size()) <= exponent + 1) {
    // Puts back the trailing zeros stripped above: 99999.999 rounds to mantissa 1 with exponent 5,
    // giving 100000.
    body = mantissa + std::string(static_cast<std::size_t>(exponent + 1) - mantissa.size(), '0');
  } else {
    body = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           mantissa.substr(static_cast<std::size_t>(exponent) + 1);
  }
  return sign + body + " ";
}

}  // namespace kartuvo

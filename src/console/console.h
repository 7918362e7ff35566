// The console: an 80-column text screen with a cursor and colours, printed to
// through the fit rule. On a terminal it speaks ANSI sequences (and UTF-8 when
// the locale does); when standard output is redirected it writes exactly the
// program's code page 437 bytes with CR LF line ends and nothing else.
//
// The fit rule counts 80 columns whatever the terminal's width, since it
// decides the bytes of the output; a terminal of another width wraps the
// printed rows at its own width. So that the line editor can place its line
// on any terminal, the console also keeps what the terminal shows of the
// current row (its text and its width in cells). When standard output is
// redirected while standard input is a terminal, it keeps the last lines
// printed since the previous prompt too, which the line editor shows on the
// terminal before the prompt.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kartuvo {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kNormalColour = 7;
inline constexpr int kHighlightColour = 15;
// Lines printed since the previous prompt that a redirected run shows on the
// terminal before the next prompt.
inline constexpr std::size_t kEchoedLines = 5;

// What the terminal shows of the text printed since the last line end.
struct ShownRow {
  std::string text;  // as sent to the terminal (UTF-8, or code page 437 bytes)
  int indent = 0;    // cells before `text` that it does not hold (a cursor placed there)
  int cells = 0;     // indent plus the cells of `text`
};

// How the console's streams are connected, as found when it is made.
struct ConsoleSetup {
  bool terminal = false;  // standard output is a terminal
  bool utf8 = false;      // convert code page 437 to UTF-8 on the way out
  bool colours = true;    // ANSI colours wanted (terminal only)
  bool watched = false;   // a person watches: write at each line end and every 50 ms
  bool keyboard = false;  // standard input is a terminal
  bool read = true;       // a reader may wait for standard output (a terminal, a pipe)
  bool echo = false;      // redirected output, keyboard at a terminal
  bool echoUtf8 = false;  // that terminal speaks UTF-8
  // Where the bytes go: standard output, or this buffer when it is given
  // (a caller that looks at the output itself).
  std::string* output = nullptr;
};

// Answers from a standard input that is no terminal, read ahead a block at
// a time and handed out a line at a time by the line input (line_input.h).
// The console the answers are given at holds them, so that what one prompt
// read ahead waits there for the next. A console whose answers are all
// here already has `ended` set.
struct PipedAnswers {
  std::string buffer;
  std::size_t next = 0;       // the first byte not yet handed out
  bool ended = false;         // nothing more to read
  bool skipLineFeed = false;  // the line before ended with CR
  int readError = 0;          // the errno of a failed read, 0 at a plain end
};

class Console {
 public:
  explicit Console(const ConsoleSetup& setup = {}) : setup_(setup) {}

  void setScreenColours(int foreground, int background, int border);
  void setColour(int foreground);
  void clearScreen();
  void moveCursor(int row, int column);
  void printText(std::string_view text);
  void printNumber(double number);
  void endLine();
  void printLine(std::string_view text);
  // A text in the file system's UTF-8 (a file name), printed through the fit
  // rule by the columns it shows in: its characters as they are on a UTF-8
  // terminal (the one beside a redirected output too), code page 437
  // elsewhere ("?" where code page 437 has no such character, and for
  // control characters and malformed bytes everywhere).
  void printFileSystemText(std::string_view text);
  // Printable code page 437 bytes from the cursor on, outside the fit rule
  // (a prompt, an answer shown as typed).
  void emit(std::string_view text);
  void bell();

  // For the line editor: bytes for the terminal only, sent as they are (text
  // already in the terminal's coding, cursor moves): into the output when it
  // is the terminal, else to the terminal the user types at; never into a
  // redirected output, and the console's cursor is not moved.
  void writeControl(std::string_view sequence);
  // The line editor drew `count` characters at the cursor, `shown` as the
  // terminal got them: the cursor and the shown row move over them.
  void noteTyped(std::string_view shown, int count);
  // A prompt's line is done: the lines shown before the next prompt start
  // after it.
  void forgetShownLines();

  void flush();

  PipedAnswers& pipedAnswers() { return pipedAnswers_; }

  bool terminal() const { return setup_.terminal; }
  bool keyboard() const { return setup_.keyboard; }
  bool echo() const { return setup_.echo; }
  bool read() const { return setup_.read; }
  bool utf8() const { return setup_.utf8; }
  bool echoUtf8() const { return setup_.echoUtf8; }
  int column() const { return column_; }
  int row() const { return row_; }
  // What the terminal shows of the current row (terminal, or echo).
  const ShownRow& shownRow() const { return shownRow_; }
  // Echo: the lines ended since the previous prompt, the last kEchoedLines.
  const std::deque<std::string>& shownLines() const { return shownLines_; }
  // Bytes not yet written to standard output.
  const std::string& pendingOutput() const { return pending_; }
  // Standard output went away (the console stopped writing), and the errno
  // of the write that found it gone.
  bool broken() const { return broken_; }
  int brokenError() const { return brokenError_; }

 private:
  // Moves the cursor over `count` printed characters, one column each.
  void advance(int count);
  // Moves the terminal's cursor over one character `width` columns wide;
  // one that does not fit on the row goes to the next one.
  void stepOver(int width);
  // Text as the terminal shows it, `cells` wide, added to the current row.
  void noteShown(std::string_view shown, int cells);
  // Writes what waits when it is time to (see console.cpp).
  void settle(bool lineEnded);

  ConsoleSetup setup_;
  // Cursor column counted from 1. On a terminal 81 means "waiting at the end
  // of a full row"; on a redirected output it is 1 + the bytes since the last
  // line end and may run past 80.
  int column_ = 1;
  int row_ = 1;
  int colour_ = kNormalColour;
  std::string pending_;
  bool broken_ = false;
  int brokenError_ = 0;
  std::int64_t lastFlushMs_ = 0;  // when pending_ was last written, when watched
  ShownRow shownRow_;
  std::deque<std::string> shownLines_;
  PipedAnswers pipedAnswers_;
};

// How the process's standard streams are connected now: the set-up of the
// run's console, which the top of the run makes and hands down.
ConsoleSetup consoleSetupOfStreams();

// The printed text of a number: sign character (blank or "-"), digits, one
// trailing blank; at most 7 significant digits, larger values in E form.
std::string formatNumber(double number);

}  // namespace kartuvo

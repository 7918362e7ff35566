#include "line_input.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "terminal.h"
#include "console.h"
#include "failure.h"
#include "notice.h"
#include "sites.h"
#include "line_editor.h"

namespace kartuvo {

namespace {

using namespace line_input_sites;  // the location codes, sites.def

bool isLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Standard input that is not a terminal: read in blocks, handed out a line
// at a time. CR, CR LF and LF each end a line, and so does the end of the
// input after the last bytes of a line.
//
// The next byte, or -1 at the end of the input (or after a read error).
int takeByte(PipedAnswers& input) {
  if (input.next == input.buffer.size()) {
    if (input.ended) return -1;
    // A block at a time: nothing else reads standard input, so what is
    // read ahead waits here for the next prompt.
    input.buffer.resize(4096);
    input.next = 0;
    long got = platform::readStandardInput(input.buffer.data(), input.buffer.size());
    if (got <= 0) {
      if (got < 0) input.readError = errno;
      input.buffer.clear();
      input.ended = true;
      return -1;
    }
    input.buffer.resize(static_cast<std::size_t>(got));
  }
  return static_cast<unsigned char>(input.buffer[input.next++]);
}

std::string readPipedLine(PipedAnswers& input) {
  std::string line;
  for (;;) {
    int byte = takeByte(input);
    if (byte < 0) {
      if (input.readError != 0)
        failRun(errorNumberForErrno(input.readError, ""), kSitePipedInputError,
                {kStandardInput, systemErrorText(input.readError)});
      // A last line without its line end is still a line; only an input
      // that ends before any byte of a line has no answer to give.
      if (!line.empty()) return line;
      failRun(ErrorNumber::InputPastEndOfFile, kSitePipedInput, {kStandardInput, kEndBeforeAnswer});
    }
    if (input.skipLineFeed) {
      input.skipLineFeed = false;
      if (byte == '\n') continue;
    }
    if (byte == '\r') {
      input.skipLineFeed = true;
      return line;
    }
    if (byte == '\n') return line;
    if (line.size() < kMaxInputLine) line += static_cast<char>(byte);
  }
}

// A piped answer as a terminal shows it: the bytes are the user's, so a
// control byte in them must not act on the terminal; a tab shows as the
// blanks up to the next multiple of 8, others as ^ and a letter.
std::string shownOnScreen(const std::string& line) {
  std::string shown;
  for (char c : line) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte == '\t') shown.append(8 - shown.size() % 8, ' ');
    else if (byte < 0x20) shown += {'^', static_cast<char>(byte + 0x40)};
    else if (byte == 0x7F) shown += "^?";
    else shown += c;
  }
  return shown;
}

}  // namespace

std::optional<std::string> lineValue(const std::string& line, LineRefusal* why) {
  if (why != nullptr) *why = LineRefusal::None;
  std::size_t i = 0;
  bool quoted = false;
  while (i < line.size() && isLeadingSpace(line[i])) ++i;
  std::string value;
  if (i < line.size() && line[i] == '"') {
    quoted = true;
    std::size_t close = line.find('"', i + 1);
    if (close == std::string::npos) {
      value = line.substr(i + 1);
      i = line.size();
    } else {
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
    }
  } else {
    std::size_t comma = line.find(',', i);
    std::size_t end = comma == std::string::npos ? line.size() : comma;
    value = line.substr(i, end - i);
    std::size_t last = value.find_last_not_of(' ');
    value.erase(last == std::string::npos ? 0 : last + 1);
    i = end;
  }
  while (i < line.size() && isLeadingSpace(line[i])) ++i;
  if (i < line.size()) {
    // An unquoted value ends only at a comma, so what is left after one
    // starts with its comma.
    if (why != nullptr) *why = quoted ? LineRefusal::AfterClosingQuote : LineRefusal::Comma;
    return std::nullopt;
  }
  return value;
}

std::string promptLine(Console& screen, const std::string& prompt, bool questionMark, const std::string& suggestion) {
  for (;;) {
    // The prompt goes from the cursor on; the fit rule does not move it.
    std::string shownPrompt = questionMark ? prompt + "? " : prompt;
    screen.emit(shownPrompt);
    std::string line;
    if (screen.keyboard()) {
      line = editLineAtTerminal(screen, suggestion);
    } else {
      // The prompt goes out before the answer is read where someone may be
      // waiting for it; into a file it goes with the rest of the output.
      if (screen.read()) screen.flush();
      line = readPipedLine(screen.pipedAnswers());
      // Piped answers are shown on a terminal as if typed; a redirected
      // output gets only the prompt and the line end.
      if (screen.terminal()) screen.emit(shownOnScreen(line));
    }
    screen.endLine();
    // What is printed from here on is shown before the next prompt.
    screen.forgetShownLines();
    LineRefusal why = LineRefusal::None;
    if (std::optional<std::string> value = lineValue(line, &why)) return *value;
    screen.endLine();
    screen.printLine("Redo from start");
    tellWhy(screen, why == LineRefusal::Comma
                ? "a comma ends an answer; put the name in double quotes to keep it"
                : "an answer in double quotes ends at its closing quote; nothing may follow it");
  }
}

UnusedAnswerLines countUnusedAnswerLines(Console& screen) {
  UnusedAnswerLines unused;
  if (screen.keyboard()) return unused;
  const PipedAnswers& input = screen.pipedAnswers();
  if (input.readError != 0) return unused;
  // What is there without waiting, up to 64 KiB: a writer that is still
  // busy, or an input longer than that, gives a lower bound.
  std::string rest = input.buffer.substr(input.next);
  bool ended = input.ended;
  while (!ended && rest.size() < kUnusedAnswerBytesLooked) {
    char block[4096];
    std::size_t room = std::min(sizeof block, kUnusedAnswerBytesLooked - rest.size());
    long got = platform::readStandardInputNow(block, room);
    if (got == 0) ended = true;
    if (got <= 0) break;
    rest.append(block, static_cast<std::size_t>(got));
  }
  bool skipLineFeed = input.skipLineFeed;
  bool partial = false;
  for (char c : rest) {
    if (skipLineFeed) {
      skipLineFeed = false;
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      ++unused.lines;
      partial = false;
      skipLineFeed = c == '\r';
    } else {
      partial = true;
    }
  }
  // A last line without its line end is a line like the others; one whose
  // end has not come yet is at least one more line.
  if (partial) ++unused.lines;
  unused.atLeast = !ended;
  return unused;
}

void reportUnusedAnswerLines(Console& screen) {
  UnusedAnswerLines unused = countUnusedAnswerLines(screen);
  if (unused.lines == 0) return;
  std::string count = std::to_string(unused.lines);
  if (unused.atLeast) count = "at least " + count;
  tellWhy(screen, count + (unused.lines == 1 ? " answer line was not used" : " answer lines were not used"));
}

}  // namespace kartuvo

// The prompted line input: every answer the user types is read here. At a
// terminal the line is edited in raw mode; from a file or a pipe the bytes
// are taken as they come. The value rules of the typed line (quotes, the
// comma, blanks) are applied before the caller sees it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console.h"

namespace kartuvo {

// Shows the prompt (followed by "? " when questionMark is set), reads one
// line and returns its value. A rejected line prints "Redo from start" and
// asks again; Ctrl+C ends the run with *Break*. At a terminal, Up puts
// `suggestion` (code page 437) into the line for editing; an empty one
// offers nothing, and piped answers never see it.
std::string promptLine(Console& screen, const std::string& prompt, bool questionMark,
                       const std::string& suggestion = {});

// Why a line was rejected: a comma ended an unquoted value with text after
// it, or something follows the closing double quote.
enum class LineRefusal { None, Comma, AfterClosingQuote };

// The value of a typed line, or nothing when the line is rejected (with the
// reason in `why` when it is given).
std::optional<std::string> lineValue(const std::string& line, LineRefusal* why = nullptr);

// Piped answer lines that no prompt read: the lines of what is read ahead
// and of what standard input has without waiting, looked at up to 64 KiB.
// `atLeast` when the input did not end there (a writer still busy, or more
// than that), so that there may be more. None when the keyboard answers.
inline constexpr std::size_t kUnusedAnswerBytesLooked = 64 * 1024;
struct UnusedAnswerLines {
  std::uint64_t lines = 0;
  bool atLeast = false;
};
UnusedAnswerLines countUnusedAnswerLines(Console& screen);
// "kartuvo: 3 answer lines were not used" on standard error, when there are.
void reportUnusedAnswerLines(Console& screen);

}  // namespace kartuvo

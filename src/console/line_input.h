// The prompted line input: every answer the user types is read here. At a
// terminal the line is edited in raw mode; from a file or a pipe the bytes
// are taken as they come. The value rules of the typed line (quotes, the
// comma, blanks) are applied before the caller sees it.
#pragma once

#include <optional>
#include <string>

namespace kartuvo {

// Shows the prompt (followed by "? " when questionMark is set), reads one
// line and returns its value. A rejected line prints "Redo from start" and
// asks again; Ctrl+C ends the run with *Break*.
std::string promptLine(const std::string& prompt, bool questionMark);

// The value of a typed line, or nothing when the line is rejected.
std::optional<std::string> lineValue(const std::string& line);

}  // namespace kartuvo

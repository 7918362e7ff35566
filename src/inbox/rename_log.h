// The rename log knowroms.txt: every -RENAME run that gets past the scan adds
// a header with the date and time and then one line per image moved, the
// catalogue name in its readable form. The log is only ever appended to.
#pragma once

#include <string>

#include "terminal.h"
#include "text_file.h"

namespace kartuvo {

inline constexpr const char* kRenameLogPath = "knowroms.txt";

// "mm-dd-yyyy   hh:mm:ss", the seconds rounded to the nearest second; a
// carry goes on into the minutes, hours and the date.
std::string logStamp(const platform::LocalTime& now);
// Three blank lines, "KARTUVO log file   " and the stamp, one blank line;
// each blank line is a single blank. Written through to the file at once.
void writeLogHeader(TextFile& log, const platform::LocalTime& now);
// The name line of an image about to be moved, in the file before the move
// (one write of its own, nothing held back for later images), so that no
// image ever reaches know/ without its line: a run killed at any moment
// leaves a line for every image it moved, and at most the line of the one
// image whose move the kill cut off names an image still in inbox/. Returns
// the log's length before the line, for takeBackLogName when the move then
// fails.
std::uint64_t writeLogName(TextFile& log, const std::string& storedForm);
// Brings the log's bytes to the disk, once, when the run's moves are done,
// so that a machine stopped after the run keeps them too.
void syncLog(TextFile& log);
// Takes the line of a move that did not happen off the log again.
void takeBackLogName(TextFile& log, std::uint64_t lengthBefore);

}  // namespace kartuvo

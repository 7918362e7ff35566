// What the MSX software database says of a dump, as one line of text for
// the console: "Knightmare (Konami, 1986, Japan, ASCII8) [remark]". Shown
// where a person names an image and where -CHECK finds a changed one.
#pragma once

#include <string>

#include "run_state.h"
#include "software_database.h"

namespace kartuvo {

// The title, then company, year, country and mapper in parentheses (those
// the dump has), then the remark in square brackets, then a mark for a bad
// dump the remark does not call one already. Code page 437 ("?" for a
// character it lacks); each run of blanks and line ends is one blank.
std::string softwareFacts(const RunState& run, const SoftwareEntry& entry);

}  // namespace kartuvo

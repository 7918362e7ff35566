// Why the program did not take what it was given (an answer it refused, a
// file it would not replace), on standard error: "kartuvo: " and the reason
// on a line of its own. Standard output keeps its bytes. What the console
// has printed goes out first, so that a terminal, or one file that takes
// both streams, shows the reason after the lines it explains.
#pragma once

#include <string>
#include <string_view>

#include "console.h"

namespace kartuvo {

void tellWhy(Console& screen, const std::string& reason);

// A name from the catalogue (code page 437 bytes) as a reason shows it: in
// double quotes, in UTF-8 like every other text on standard error, no byte
// of it a terminal control.
std::string quotedName(std::string_view storedForm);

// The reasons of the name prompts. An answer longer than a name field:
// "a name holds at most 48 bytes (this one has 53)", `what` naming what
// was asked for.
std::string tooLongReason(const char* what, const std::string& answer);
// A name that a record holds already (its stored form):
// "\"Knightmare\" is already in the catalogue".
std::string takenReason(std::string_view storedForm);

}  // namespace kartuvo

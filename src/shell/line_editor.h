// The line editor of the terminal: reads keys in raw mode and edits one line
// in place on the screen, up to 255 characters. Enter ends it (the caller
// ends the screen line); Ctrl+C ends the run with *Break*.
#pragma once

#include <string>

#include "shell/console.h"

namespace kartuvo {

// Edits a line starting at the console's cursor and returns the typed bytes
// (code page 437). The terminal is back in its own mode when it returns.
std::string editLineAtTerminal(Console& screen);

}  // namespace kartuvo

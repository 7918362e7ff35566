// The language step of every run and the help screen. The choice is kept in
// system/lang.dat as one line, SPANISH or ENGLISH; only an exact first line
// ENGLISH gives English.
#pragma once

#include "command_mode.h"
#include "run_state.h"

namespace kartuvo {

inline constexpr const char* kLanguagePath = "system/lang.dat";

// -SPANISH and -ENGLISH write the file and confirm; every other mode reads it.
void settleLanguage(RunState& run, CommandMode mode);
// The original eight lines; inside a catalogue folder the lines of the later
// commands follow them.
void showHelpScreen(const RunState& run, bool insideACatalogue);

}  // namespace kartuvo

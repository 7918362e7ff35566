// The end of every run that is not cut short: the banner, the credits and
// the number of records in the database.
#pragma once

#include <cstdint>
#include <optional>

#include "run_state.h"

namespace kartuvo {

// Prints the closing summary; the caller then ends the run with status 0.
// Without `records` it counts the database (creating an empty one where
// there is none). With them no file is opened or made: outside a catalogue
// folder (a help screen there) the count is 0, and a dry run gives the
// count the database would hold.
void printClosingSummary(const RunState& run, std::optional<std::uint64_t> records);

}  // namespace kartuvo

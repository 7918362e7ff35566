// The end of every run that is not cut short: the banner, the credits and
// the number of records in the database.
#pragma once

#include <cstdint>
#include <optional>

#include "run_state.h"

namespace kartuvo {

// Prints the closing summary; the caller then ends the run with status 0.
// Outside a catalogue folder (a help screen there) there is no database to
// count: the count is 0, and no file is opened or made.
// A dry run gives the count the database would hold, and none is opened.
void printClosingSummary(const RunState& run, bool catalogueFolder = true,
                         std::optional<std::uint64_t> records = std::nullopt);

}  // namespace kartuvo

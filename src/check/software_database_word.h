// What the MSX software database says of an image that is not its record's:
// the dump it knows by that SHA-1 (a translation, a hack, a bad dump), so
// that the user learns what the changed file is, or that it knows no dump
// with those bytes (most likely a damaged file). Asked only for an image
// that differs, so a -CHECK of a sound know/ never reads the database.
#pragma once

#include <optional>
#include <string>

#include "image_hash.h"
#include "run_state.h"

namespace kartuvo {

// The database's words on the dump with this SHA-1, as one line of code
// page 437 text, or that it has no such dump; nothing when there is no
// database (none found, or nothing could be read of it).
std::optional<std::string> softwareDatabaseWord(const RunState& run, const platform::ImageHash& hash);

}  // namespace kartuvo

// What the MSX software database says of an image that is not its record's:
// the dump it knows by that SHA-1 (a translation, a hack, a bad dump), so
// that the user learns what the changed file is. Asked only for an image
// that differs, so a -CHECK of a sound know/ never reads the database.
#pragma once

#include <optional>
#include <string>

#include "image_hash.h"

namespace kartuvo {

// The database's words on the dump with this SHA-1, as one line of code
// page 437 text; nothing when no database is read or it has no such dump.
std::optional<std::string> softwareDatabaseWord(const platform::ImageHash& hash);

}  // namespace kartuvo

// The move of one known image into know/, its lines first: the record's
// SHA-1 line (for a record that learns it from this image) goes to
// system/hashes.txt and the name line to the rename log before the move,
// and both come off again when the move does not happen. So every image in
// know/ has both lines whenever a run stops, and no line names an image
// that stayed in inbox/ but for the one whose move a kill cut off.
#pragma once

#include <optional>
#include <string>

#include "command_interpreter.h"
#include "hash_file.h"
#include "text_file.h"

namespace kartuvo {

// Carries out `move` (an image of the scan, found through `shortNames`)
// with the log's line for `storedForm` and, when given, `learned` written
// before it and taken back after a move that failed; the log's line is
// taken back first, the reverse of their writing. Returns the move's
// outcome.
CommandOutcome moveWithLines(TextFile& log, HashFile& hashes, const std::optional<HashLine>& learned,
                             const std::string& storedForm, const MoveCommand& move,
                             const ShortNameTable& shortNames);

}  // namespace kartuvo

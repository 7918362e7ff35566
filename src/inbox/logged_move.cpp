/*
 * Wraps a move in the writing and taking back of its lines, in the order hash line, log line,
 * move.
 */
#include "logged_move.h"

#include "rename_log.h"

namespace kartuvo {

CommandOutcome moveWithLines(TextFile& log, HashFile& hashes, const std::optional<HashLine>& learned,
                             const std::string& storedForm, const MoveCommand& move,
                             const ShortNameTable& shortNames) {
  AppendedHashLine appended;
  if (learned) appended = appendHashLine(hashes, *learned);
  std::uint64_t logBefore = writeLogName(log, storedForm);
  CommandOutcome moved = runCommand(move, shortNames);
  // logBefore and appended come from the two writes and tell the undo calls what to remove.
  if (moved.result != CommandResult::Done) {
    takeBackLogName(log, logBefore);
    if (learned) takeBackHashLine(hashes, appended);
  }
  return moved;
}

}  // namespace kartuvo

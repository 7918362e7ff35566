/*
 * Runs nothing: command lines yield a default outcome, names return unchanged.
 */
#include "shell/command_interpreter.h"

namespace kartuvo {

CommandOutcome runCommandLine(const std::string&) { return {}; }
std::string inboxFileForShortName(const std::string& shortBaseName) { return shortBaseName; }

}  // namespace kartuvo

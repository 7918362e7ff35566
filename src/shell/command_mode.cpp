/*
 * Turns a command line into a CommandMode in two passes. The arguments joined by blanks are first
 * compared whole with a fixed table; only when nothing matches are they read one by one as -AUTO
 * with its long options. Every early return of the second pass leaves the line UnknownCommand.
 */
#include "command_mode.h"

#include <string_view>

#include "ascii.h"

namespace kartuvo {

CommandMode parseCommandMode(const std::string& commandTail) {
  std::size_t start = commandTail.find_first_not_of(' ');
  // A tail of blanks alone becomes the empty text, which the table maps to Help. Blanks at the end
  // stay, so "-ADD " matches nothing.
  std::string option = upperCaseAscii(start == std::string::npos ? "" : commandTail.substr(start));
  static const struct {
    const char* text;
    CommandMode mode;
  } kOptions[] = {
      {"-ADD", CommandMode::Add},         {"-RENAME", CommandMode::Rename},
      {"-SPANISH", CommandMode::Spanish}, {"-ENGLISH", CommandMode::English},
      {"-EDIT", CommandMode::Edit},       {"-LIST", CommandMode::List},
      {"-SHORT", CommandMode::Sort},      {"-?", CommandMode::Help},
      {"", CommandMode::Help},            {"/?", CommandMode::Help},
      {"-H", CommandMode::Help},          {"-HELP", CommandMode::Help},
      {"--HELP", CommandMode::Help},      {"--VERSION", CommandMode::Version},
      {"-CHECK", CommandMode::Check},     {"-AUTO", CommandMode::Auto},
  };
  for (const auto& candidate : kOptions) {
    if (option == candidate.text) return candidate.mode;
  }
  return CommandMode::UnknownCommand;
}

CommandLine parseArguments(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) line.tail += (i > 0 ? " " : "") + arguments[i];
  line.mode = parseCommandMode(line.tail);
  if (line.mode != CommandMode::UnknownCommand) return line;
  std::size_t first = 0;
  while (first < arguments.size() && arguments[first].find_first_not_of(' ') == std::string::npos) ++first;
  if (first == arguments.size()) return line;
  const std::string& word = arguments[first];
  if (upperCaseAscii(word.substr(word.find_first_not_of(' '))) != "-AUTO") return line;
  constexpr std::string_view kNamesIs = "--names=";
  // Collected apart from the line and copied into it only after the last argument passes, so a
  // rejected line keeps its default options.
  AutoOptions options;
  for (std::size_t i = first + 1; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--dry-run") {
      options.dryRun = true;
      continue;
    }
    bool joined = option.compare(0, kNamesIs.size(), kNamesIs) == 0;
    if ((option != "--names" && !joined) || options.withNamesFile) return line;
    if (!joined && i + 1 == arguments.size()) return line;
    options.withNamesFile = true;
    // ++i consumes the next argument whatever it looks like: after --names, a --dry-run is the
    // file's name and sets no dry run.
    options.namesFile = joined ? option.substr(kNamesIs.size()) : arguments[++i];
    // An empty file name names no file: a mistyped command line.
    if (options.namesFile.empty()) return line;
  }
  line.mode = CommandMode::Auto;
  line.autoOptions = options;
  return line;
}

bool showsHelpScreen(CommandMode mode) { return mode == CommandMode::Help || mode == CommandMode::UnknownCommand; }

}  // namespace kartuvo

#include "command_mode.h"

#include "ascii.h"

namespace kartuvo {

CommandMode parseCommandMode(const std::string& commandTail) {
  std::size_t start = commandTail.find_first_not_of(' ');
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
      {"-CHECK", CommandMode::Check},
  };
  for (const auto& candidate : kOptions) {
    if (option == candidate.text) return candidate.mode;
  }
  return CommandMode::UnknownCommand;
}

bool showsHelpScreen(CommandMode mode) { return mode == CommandMode::Help || mode == CommandMode::UnknownCommand; }

}  // namespace kartuvo

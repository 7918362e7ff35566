// What lives for a whole run and every command reads: the command chosen on
// the command line, the language of the messages, and the table of
// characters a typed name may not hold.
#pragma once

#include <cstdint>
#include <string>

#include "names/name_rules.h"

namespace kartuvo {

enum class CommandMode : std::uint16_t {
  Help = 0,
  Add = 1,
  Rename = 2,
  Spanish = 3,
  English = 4,
  Edit = 5,
  List = 6,
  Sort = 7,
};

enum class Language : std::uint16_t { Spanish = 1, English = 2 };

// Every message exists in both languages; only the text differs.
struct MessagePair {
  const char* spanish;
  const char* english;
};

struct RunState {
  CommandMode mode = CommandMode::Help;
  Language language = Language::Spanish;
  ForbiddenCharacterTable forbidden{};
};

// The Spanish text when the language is Spanish, the English one otherwise.
inline const char* pick(const RunState& run, const MessagePair& message) {
  return run.language == Language::Spanish ? message.spanish : message.english;
}

// The command tail: blanks at its start skipped, a-z upper-cased, then
// compared whole with each option; anything else is Help.
CommandMode parseCommandMode(const std::string& commandTail);

// The whole run, from start-up to the closing summary; returns the exit status.
int runProgram(const std::string& commandTail);

}  // namespace kartuvo

// What every command is handed by the run that calls it: the console it
// prints on and reads answers from, and the language its messages speak.
// Every message exists in both languages; only the text differs.
#pragma once

#include <cstdint>

#include "console.h"

namespace kartuvo {

enum class Language : std::uint16_t { Spanish = 1, English = 2 };

struct MessagePair {
  const char* spanish;
  const char* english;
};

struct RunState {
  Console& console;
  Language language = Language::Spanish;
};

// The Spanish text when the language is Spanish, the English one otherwise.
inline const char* pick(const RunState& run, const MessagePair& message) {
  return run.language == Language::Spanish ? message.spanish : message.english;
}

}  // namespace kartuvo

// The line editor of the terminal. Three layers: the key decoder turns the
// bytes a terminal sends into keys, the editing core applies a key to the
// line (no terminal involved, so the rules can be tested on their own), and
// editLineAtTerminal drives both in raw mode and redraws the line in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"

namespace kartuvo {

enum class EditKey : std::uint8_t {
  Character,  // a printable code page 437 character (Key::character)
  Backspace,  // 0x7F or 0x08
  Delete,     // ESC[3~
  Left,       // ESC[D, ESCOD
  Right,      // ESC[C, ESCOC
  WordLeft,   // Ctrl+Left
  WordRight,  // Ctrl+Right
  Home,
  End,
  EraseToEnd,  // Ctrl+End, Ctrl+K
  EraseLine,   // Escape alone
  Insert,      // ESC[2~
  Tab,
  Enter,    // CR or LF
  Break,    // Ctrl+C
  Refused,  // a control key without a function, an unknown sequence, a
            // character code page 437 lacks: the bell, nothing else
};

struct Key {
  EditKey kind = EditKey::Refused;
  char character = 0;
};

// How long a lone ESC waits for the rest of a sequence before it counts as
// the Escape key.
inline constexpr int kEscapeWaitMs = 50;

// Collects the bytes of one key. A key of one byte comes out at once; a
// sequence (ESC ..., or a UTF-8 character) is held until its last byte, or
// until no further byte came within kEscapeWaitMs.
struct KeyDecoder {
  enum class Stage : std::uint8_t { Idle, Escape, Csi, Ss3, Utf8 };
  bool utf8 = false;  // the terminal sends UTF-8 (the locale says so)
  Stage stage = Stage::Idle;
  bool refuseWhenDone = false;  // an Alt (extra ESC) prefix: the whole key is refused
  std::string parameters;       // the bytes between ESC[ and the final byte
  char32_t codePoint = 0;
  int continuationLeft = 0;
  char32_t smallestCodePoint = 0;  // a shorter coding would have done: invalid
};

// Feeds one byte; appends the keys it completes (none, one, or two when a
// broken UTF-8 character is followed by a key of its own).
void feedKeyByte(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys);
// No further byte came within the wait: a lone ESC is Escape, an unfinished
// sequence is refused.
void finishPendingKey(KeyDecoder& decoder, std::vector<Key>& keys);
// True while the decoder holds part of a key and the next byte must be
// waited for only briefly.
bool decoderWaiting(const KeyDecoder& decoder);

// The line being edited: its bytes (code page 437), the cursor (0 = before
// the first character, line.size() = after the last) and the typing mode.
struct LineEditState {
  std::string line;
  std::size_t cursor = 0;
  bool inserting = false;
};

enum class KeyOutcome : std::uint8_t {
  Edited,  // applied (possibly changing nothing)
  Bell,    // refused; the line is unchanged
  Enter,   // the line is done
  Break,   // Ctrl+C
};

// Applies one key to the line.
KeyOutcome applyKey(LineEditState& state, const Key& key);

// Edits a line at the terminal, starting at the console's cursor, and
// returns the typed bytes (code page 437). `shownPrompt` is the prompt as
// already printed to the console; when standard output is redirected it is
// shown once more on the terminal, where the typing is seen. The terminal is
// back in its own mode when this returns; Ctrl+C ends the run with *Break*.
std::string editLineAtTerminal(Console& screen, std::string_view shownPrompt);

}  // namespace kartuvo

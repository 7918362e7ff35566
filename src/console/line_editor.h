// The line editor of the terminal. Three layers: the key decoder turns the
// bytes a terminal sends into keys, the editing core applies a key to the
// line (no terminal involved, so the rules can be tested on their own), and
// editLineAtTerminal drives both in raw mode and redraws the line in place.
//
// Any terminal width: the line may run over several rows, and the terminal
// wraps rows at its own width, not at the 80 columns of the fit rule. The
// editor lays the line out at the width the terminal reports (TIOCGWINSZ),
// counted from column 1 of the row where the prompt's text line began, as
// the console keeps it (ShownRow); it ends its rows itself at that width
// and moves the cursor only relatively (CR, LF, ESC[nA, ESC[nC), so neither
// the console's row nor its 80-column count places anything. A wider
// terminal shows longer rows, as it does for printed text; the line breaks
// of the fit rule are still those of 80 columns, the console's count being
// advanced by the typed characters. After a resize (SIGWINCH, noted by a
// flag and seen by the key wait) the editor reads the width again, goes back
// to the prompt's first row, erases to the end of the screen and draws the
// prompt's row and the line anew. That assumes a terminal that keeps its
// rows on a resize, cutting or widening them (xterm, the Linux console); one
// that re-wraps its old rows may leave a copy of the prompt above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

namespace kartuvo {

// The longest answer: a line holds at most this many bytes.
inline constexpr std::size_t kMaxInputLine = 255;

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
  Up,          // ESC[A, ESCOA: the suggested name, where the prompt has one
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
  // The name Up puts into the line; empty where the prompt offers none, and
  // Up is then an unknown key.
  std::string suggestion;
};

enum class KeyOutcome : std::uint8_t {
  Edited,  // applied (possibly changing nothing)
  Bell,    // refused; the line is unchanged
  Enter,   // the line is done
  Break,   // Ctrl+C
};

// Applies one key to the line.
KeyOutcome applyKey(LineEditState& state, const Key& key);

// Edits a line at the terminal, starting at the console's cursor right after
// the prompt it printed, and returns the typed bytes (code page 437). When
// standard output is redirected, the terminal is shown the console's last
// lines since the previous prompt and the prompt's row first, and the typing
// goes there only. The terminal is back in its own mode when this returns;
// Ctrl+C ends the run with *Break*. `suggestion` is what Up puts into the
// line (code page 437; empty for none).
std::string editLineAtTerminal(Console& screen, std::string_view suggestion = {});

}  // namespace kartuvo

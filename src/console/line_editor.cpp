#include "line_editor.h"

#include <algorithm>
#include <string>

#include "terminal.h"
#include "terminal_sequences.h"
#include "cp437.h"
#include "failure.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace line_editor_sites;  // the location codes, sites.def

constexpr unsigned char kEsc = 0x1B;

Key key(EditKey kind) { return Key{kind, 0}; }

// The key of a single byte typed without ESC before it.
Key plainKey(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n': return key(EditKey::Enter);
    case 0x7F:
    case 0x08: return key(EditKey::Backspace);
    case '\t': return key(EditKey::Tab);
    case 0x03: return key(EditKey::Break);
    case 0x0B: return key(EditKey::EraseToEnd);  // Ctrl+K
    default: break;
  }
  if (byte < 0x20) return key(EditKey::Refused);
  return Key{EditKey::Character, static_cast<char>(byte)};
}

// ESC [ parameters final. The list covers xterm, the Linux console, rxvt
// and tmux; anything else is refused.
Key csiKey(const std::string& parameters, unsigned char final) {
  if (final == '~') {
    if (parameters == "3") return key(EditKey::Delete);
    if (parameters == "2") return key(EditKey::Insert);
    if (parameters == "1" || parameters == "7") return key(EditKey::Home);
    if (parameters == "4" || parameters == "8") return key(EditKey::End);
    return key(EditKey::Refused);
  }
  if (final == '^' && parameters == "8") return key(EditKey::EraseToEnd);  // rxvt Ctrl+End
  if (parameters.empty()) {
    switch (final) {
      case 'A': return key(EditKey::Up);
      case 'D': return key(EditKey::Left);
      case 'C': return key(EditKey::Right);
      case 'H': return key(EditKey::Home);
      case 'F': return key(EditKey::End);
      default: return key(EditKey::Refused);
    }
  }
  // Ctrl with an arrow: "1;5" from xterm and its kin, "5" from older ones.
  if (parameters == "1;5" || parameters == "5") {
    switch (final) {
      case 'D': return key(EditKey::WordLeft);
      case 'C': return key(EditKey::WordRight);
      case 'F': return key(EditKey::EraseToEnd);
      default: break;
    }
  }
  return key(EditKey::Refused);
}

// ESC O final.
Key ss3Key(unsigned char final) {
  switch (final) {
    case 'A': return key(EditKey::Up);
    case 'D': return key(EditKey::Left);
    case 'C': return key(EditKey::Right);
    case 'H': return key(EditKey::Home);
    case 'F': return key(EditKey::End);
    case 'd': return key(EditKey::WordLeft);   // rxvt Ctrl+Left
    case 'c': return key(EditKey::WordRight);  // rxvt Ctrl+Right
    default: return key(EditKey::Refused);
  }
}

// Starts a UTF-8 character at its lead byte; false for a byte that cannot
// lead one.
bool startUtf8(KeyDecoder& decoder, unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    decoder.codePoint = byte & 0x1F;
    decoder.continuationLeft = 1;
    decoder.smallestCodePoint = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    decoder.codePoint = byte & 0x0F;
    decoder.continuationLeft = 2;
    decoder.smallestCodePoint = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    decoder.codePoint = byte & 0x07;
    decoder.continuationLeft = 3;
    decoder.smallestCodePoint = 0x10000;
  } else {
    return false;
  }
  decoder.stage = KeyDecoder::Stage::Utf8;
  return true;
}

// A key is complete: the decoder goes back to waiting for a new one.
void complete(KeyDecoder& decoder, Key done, std::vector<Key>& keys) {
  if (decoder.refuseWhenDone) done = key(EditKey::Refused);
  decoder.stage = KeyDecoder::Stage::Idle;
  decoder.refuseWhenDone = false;
  decoder.parameters.clear();
  keys.push_back(done);
}

}  // namespace

void feedKeyByte(KeyDecoder& decoder, unsigned char byte, std::vector<Key>& keys) {
  using Stage = KeyDecoder::Stage;
  switch (decoder.stage) {
    case Stage::Idle:
      if (byte == kEsc) {
        decoder.stage = Stage::Escape;
      } else if (byte >= 0x80 && decoder.utf8) {
        if (!startUtf8(decoder, byte)) complete(decoder, key(EditKey::Refused), keys);
      } else {
        complete(decoder, plainKey(byte), keys);
      }
      return;
    case Stage::Escape:
      if (byte == '[') {
        decoder.stage = Stage::Csi;
      } else if (byte == 'O') {
        decoder.stage = Stage::Ss3;
      } else if (byte == kEsc) {
        // Alt with a key sends ESC before the key's own bytes.
        decoder.refuseWhenDone = true;
      } else if (byte >= 0x80 && decoder.utf8 && startUtf8(decoder, byte)) {
        decoder.refuseWhenDone = true;
      } else {
        complete(decoder, key(EditKey::Refused), keys);
      }
      return;
    case Stage::Csi:
      if (byte >= 0x20 && byte <= 0x3F) {
        // Parameters and intermediates; a runaway sequence is still
        // swallowed, only its start is kept.
        if (decoder.parameters.size() < 16) decoder.parameters += static_cast<char>(byte);
      } else if (byte >= 0x40 && byte <= 0x7E) {
        complete(decoder, csiKey(decoder.parameters, byte), keys);
      } else {
        complete(decoder, key(EditKey::Refused), keys);
      }
      return;
    case Stage::Ss3: complete(decoder, ss3Key(byte), keys); return;
    case Stage::Utf8:
      if ((byte & 0xC0) != 0x80) {
        // The character broke off; the byte starts a key of its own.
        complete(decoder, key(EditKey::Refused), keys);
        feedKeyByte(decoder, byte, keys);
        return;
      }
      decoder.codePoint = (decoder.codePoint << 6) | (byte & 0x3F);
      if (--decoder.continuationLeft > 0) return;
      {
        int cp437 = -1;
        if (decoder.codePoint >= decoder.smallestCodePoint) cp437 = cp437FromCodePoint(decoder.codePoint);
        if (cp437 < 0x80) complete(decoder, key(EditKey::Refused), keys);
        else complete(decoder, Key{EditKey::Character, static_cast<char>(cp437)}, keys);
      }
      return;
  }
}

void finishPendingKey(KeyDecoder& decoder, std::vector<Key>& keys) {
  switch (decoder.stage) {
    case KeyDecoder::Stage::Idle: return;
    case KeyDecoder::Stage::Escape:
      // A lone ESC (or several) is the Escape key.
      decoder.refuseWhenDone = false;
      complete(decoder, key(EditKey::EraseLine), keys);
      return;
    default: complete(decoder, key(EditKey::Refused), keys); return;
  }
}

bool decoderWaiting(const KeyDecoder& decoder) { return decoder.stage != KeyDecoder::Stage::Idle; }

namespace {

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Typed characters (or the blanks of a Tab) at the cursor: over the
// characters there, or pushing them right; refused whole when the line
// would grow past its limit.
KeyOutcome putCharacters(LineEditState& state, std::size_t count, char c) {
  std::size_t length = state.line.size();
  std::size_t grown = state.inserting ? length + count : std::max(length, state.cursor + count);
  if (grown > kMaxInputLine) return KeyOutcome::Bell;
  if (state.inserting) state.line.insert(state.cursor, count, c);
  else state.line.replace(state.cursor, std::min(count, length - state.cursor), count, c);
  state.cursor += count;
  return KeyOutcome::Edited;
}

}  // namespace

KeyOutcome applyKey(LineEditState& state, const Key& key) {
  std::string& line = state.line;
  std::size_t& cursor = state.cursor;
  switch (key.kind) {
    case EditKey::Character: return putCharacters(state, 1, key.character);
    case EditKey::Tab: return putCharacters(state, 8 - cursor % 8, ' ');
    case EditKey::Backspace:
      if (cursor > 0) line.erase(--cursor, 1);
      return KeyOutcome::Edited;
    case EditKey::Delete:
      if (cursor < line.size()) line.erase(cursor, 1);
      return KeyOutcome::Edited;
    case EditKey::Insert: state.inserting = true; return KeyOutcome::Edited;
    case EditKey::Refused: return KeyOutcome::Bell;
    case EditKey::Break: return KeyOutcome::Break;
    case EditKey::Up:
      // Only a prompt that offers a name knows the key; elsewhere it is
      // refused like any unknown one and changes nothing.
      if (state.suggestion.empty()) return KeyOutcome::Bell;
      line = state.suggestion.substr(0, kMaxInputLine);
      cursor = line.size();
      state.inserting = false;
      return KeyOutcome::Edited;
    default: break;
  }
  // The rest move the cursor or cut the line, and go back to overwriting.
  state.inserting = false;
  switch (key.kind) {
    case EditKey::Left:
      if (cursor > 0) --cursor;
      break;
    case EditKey::Right:
      if (cursor < line.size()) ++cursor;
      break;
    case EditKey::WordLeft:
      while (cursor > 0 && !isWordCharacter(line[cursor - 1])) --cursor;
      while (cursor > 0 && isWordCharacter(line[cursor - 1])) --cursor;
      break;
    case EditKey::WordRight:
      while (cursor < line.size() && isWordCharacter(line[cursor])) ++cursor;
      while (cursor < line.size() && !isWordCharacter(line[cursor])) ++cursor;
      break;
    case EditKey::Home: cursor = 0; break;
    case EditKey::End: cursor = line.size(); break;
    case EditKey::EraseToEnd: line.erase(cursor); break;
    case EditKey::EraseLine:
      line.clear();
      cursor = 0;
      break;
    case EditKey::Enter: return KeyOutcome::Enter;
    default: break;
  }
  return KeyOutcome::Edited;
}

namespace {

// The edited line on the screen, laid out at the terminal's real width.
// Places are offsets from column 1 of the row where the current text line
// began (the console's ShownRow: the prompt and whatever was printed before
// it since the last line end): offset o is row o / width, column
// o % width + 1, which is where the terminal's own wrap put the text before
// the line. The view ends its rows itself at the terminal's width (CR, then
// LF, which also scrolls at the bottom of the screen) and moves the cursor
// only relatively (CR, ESC[nA, ESC[nC), so it depends neither on the
// console's row nor on its 80-column count. The terminal's cursor is tracked
// with the wrap that waits after a character in the last column.
struct LineView {
  Console& screen;
  bool onConsole = true;  // standard output is the terminal
  bool utf8 = false;      // the terminal's coding
  int width = kScreenColumns;
  int start = 0;  // offset of the line's first character
  int row = 0;    // the terminal's cursor
  int column = 1;
  bool wrapWaiting = false;  // a character was just written in the last column

  void sendControl(const std::string& bytes) { screen.writeControl(bytes); }

  // The cursor after `cells` cells written from column 1 of row 0.
  void standAfter(int cells) {
    if (cells > 0 && cells % width == 0) {
      row = cells / width - 1;
      column = width;
      wrapWaiting = true;
    } else {
      row = cells / width;
      column = cells % width + 1;
      wrapWaiting = false;
    }
  }

  void moveToRowColumn(int toRow, int toColumn) {
    if (!wrapWaiting && row == toRow && column == toColumn) return;
    // From column 1 of the current row, which also ends a waiting wrap.
    std::string moves = "\r";
    if (toRow > row) moves.append(static_cast<std::size_t>(toRow - row), '\n');
    if (toRow < row) moves += platform::cursorUpSequence(row - toRow);
    if (toColumn > 1) moves += platform::cursorRightSequence(toColumn - 1);
    sendControl(moves);
    row = toRow;
    column = toColumn;
    wrapWaiting = false;
  }

  void moveTo(int offset) { moveToRowColumn(offset / width, offset % width + 1); }

  // Writes text already in the terminal's coding whose first cell goes at
  // `offset`; a cell is one byte, or one UTF-8 character.
  void drawShown(int offset, std::string_view shown) {
    while (!shown.empty()) {
      moveTo(offset);
      int room = width - offset % width;
      std::size_t bytes = 0;
      int cells = 0;
      while (bytes < shown.size() && cells < room) {
        ++bytes;
        while (utf8 && bytes < shown.size() && (static_cast<unsigned char>(shown[bytes]) & 0xC0) == 0x80)
          ++bytes;
        ++cells;
      }
      sendControl(std::string(shown.substr(0, bytes)));
      column += cells;
      if (column > width) {
        column = width;
        wrapWaiting = true;
      }
      offset += cells;
      shown.remove_prefix(bytes);
    }
  }

  // Writes code page 437 text whose first character goes at `offset`.
  void draw(int offset, std::string_view text) { drawShown(offset, cp437ForTerminal(text, utf8)); }

  // Brings the screen from the line `before` to the state after a key.
  void update(const std::string& before, const LineEditState& after) {
    const std::string& line = after.line;
    if (line != before) {
      std::size_t same = 0;
      while (same < line.size() && same < before.size() && line[same] == before[same]) ++same;
      std::string tail = line.substr(same);
      // Blanks over what the line no longer holds.
      if (before.size() > line.size()) tail.append(before.size() - line.size(), ' ');
      draw(start + static_cast<int>(same), tail);
    }
    moveTo(start + static_cast<int>(after.cursor));
  }

  // The terminal now has `newWidth` columns. It kept its rows (cut at the
  // new width, or widened with blanks) and the cursor on its row, so the
  // view goes back to the row where the text line began, erases from there
  // to the end of the screen and draws that row's text and the line again,
  // laid out at the new width.
  void redraw(int newWidth, const ShownRow& before, const LineEditState& state) {
    std::string moves = "\r";
    if (row > 0) moves += platform::cursorUpSequence(row);
    if (before.indent > 0) moves += platform::cursorRightSequence(before.indent);
    moves += platform::eraseBelowSequence();
    sendControl(moves);
    width = newWidth;
    row = 0;
    column = std::min(before.indent, width - 1) + 1;
    wrapWaiting = false;
    drawShown(before.indent, before.text);
    start = before.cells;
    draw(start, state.line);
    moveTo(start + static_cast<int>(state.cursor));
  }

  // The cursor right after the line's last character, where the text that
  // follows (the line end, or *Break*) continues. A line that ends in the
  // last column leaves the cursor waiting there, as the terminal does after
  // printing.
  void moveAfter(std::size_t length) {
    int end = start + static_cast<int>(length);
    if (end > 0 && end % width == 0) {
      int lastRow = end / width - 1;
      if (!(wrapWaiting && row == lastRow)) moveToRowColumn(lastRow, width);
    } else {
      moveTo(end);
    }
  }
};

int terminalWidth() {
  int columns = platform::terminalColumns();
  return columns > 0 ? columns : kScreenColumns;
}

enum class EditEnd : std::uint8_t { Enter, Break, KeyboardGone };

// Where the line starts on the terminal, for the raw mode just entered.
void setUpView(Console& screen, LineView& view) {
  view.width = terminalWidth();
  if (view.onConsole) {
    // The console printed the prompt; the line starts at its cursor.
    view.utf8 = screen.utf8();
    view.standAfter(screen.shownRow().cells);
  } else {
    // The prompt went into the redirected output. The person typing sees,
    // from the start of a row of the terminal, the last lines printed
    // since the previous prompt, then the prompt's row.
    view.utf8 = screen.echoUtf8();
    std::string context;
    for (const std::string& line : screen.shownLines()) context += line + "\r\n";
    view.sendControl(context);
    view.drawShown(screen.shownRow().indent, screen.shownRow().text);
  }
  view.start = screen.shownRow().cells;
}

// Keys until Enter, Ctrl+C or the end of the keyboard, each applied to the
// line and shown.
EditEnd readKeys(Console& screen, LineView& view, LineEditState& state) {
  KeyDecoder decoder;
  decoder.utf8 = platform::localeIsUtf8();
  std::vector<Key> keys;
  while (true) {
    screen.flush();
    unsigned char byte = 0;
    platform::KeyWait got = platform::waitForKeyByte(byte, decoderWaiting(decoder) ? kEscapeWaitMs : -1);
    if (got == platform::KeyWait::Ended) return EditEnd::KeyboardGone;
    if (got == platform::KeyWait::Resized) {
      view.redraw(terminalWidth(), screen.shownRow(), state);
      continue;
    }
    keys.clear();
    if (got == platform::KeyWait::Timeout) finishPendingKey(decoder, keys);
    else feedKeyByte(decoder, byte, keys);
    std::string before = state.line;
    for (const Key& typed : keys) {
      KeyOutcome outcome = applyKey(state, typed);
      if (outcome == KeyOutcome::Bell) screen.bell();
      if (outcome == KeyOutcome::Enter || outcome == KeyOutcome::Break) {
        view.update(before, state);
        return outcome == KeyOutcome::Enter ? EditEnd::Enter : EditEnd::Break;
      }
    }
    view.update(before, state);
  }
}

}  // namespace

std::string editLineAtTerminal(Console& screen, std::string_view suggestion) {
  LineEditState state;
  state.suggestion = suggestion;
  LineView view{screen};
  view.onConsole = screen.terminal();
  {
    // Raw mode before the prompt reaches the screen: keys typed once the
    // prompt is seen are never flushed away by the switch.
    platform::RawMode raw;
    setUpView(screen, view);
    EditEnd end = readKeys(screen, view, state);
    if (end == EditEnd::Break) platform::discardTypeAhead();
    view.moveAfter(state.line.size());
    if (view.onConsole) {
      screen.noteTyped(cp437ForTerminal(state.line, view.utf8), static_cast<int>(state.line.size()));
    } else {
      view.sendControl("\r\n");  // the terminal's row ends here; the output's is the caller's
    }
    screen.flush();
    // The line stands on the screen; a run that ends here gets the terminal
    // back in its own mode from `raw` on the way to its report.
    if (end == EditEnd::Break) failBreak();
    if (end == EditEnd::KeyboardGone)
      failRun(ErrorNumber::InputPastEndOfFile, kSiteKeyboardGone, {kStandardInput, kEndBeforeAnswer});
  }
  return state.line;
}

}  // namespace kartuvo

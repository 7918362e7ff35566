// The line input on any bytes. Key decoding: every byte sequence comes out
// as keys, a pending sequence always ends, and the edited line never holds a
// control byte, never grows past 255 bytes and always has its cursor inside
// it. Value rules: any text without a quote comes back whole from between
// quotes, a plain value comes back as it was typed, and an accepted value is
// always a piece of the line without the bytes that delimit it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "line_editor.h"
#include "line_input.h"

using namespace kartuvo;

namespace {

bool isSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void checkValueRules(const std::string& line) {
  std::optional<std::string> value = lineValue(line);
  bool quoted = false;
  std::size_t first = line.find_first_not_of(" \t\n");
  if (first != std::string::npos && line[first] == '"') quoted = true;
  if (value) {
    FUZZ_CHECK(line.find(*value) != std::string::npos);
    if (quoted) {
      FUZZ_CHECK(value->find('"') == std::string::npos);
    } else {
      FUZZ_CHECK(value->find(',') == std::string::npos);
      FUZZ_CHECK(value->empty() || (!isSpaceByte(value->front()) && value->back() != ' '));
    }
  } else {
    // Only something after the value makes a line wrong: a comma, or bytes
    // after the closing quote.
    FUZZ_CHECK(line.find(',') != std::string::npos || line.find('"') != std::string::npos);
  }
  if (line.find('"') == std::string::npos) {
    FUZZ_CHECK(lineValue("\"" + line + "\"") == line);
    FUZZ_CHECK(lineValue("  \"" + line) == line);
    if (line.find(',') == std::string::npos && (line.empty() || (!isSpaceByte(line.front()) && line.back() != ' ')))
      FUZZ_CHECK(value == line);
  }
}

void checkEditing(const std::uint8_t* data, std::size_t size, bool utf8, bool suggested) {
  KeyDecoder decoder;
  decoder.utf8 = utf8;
  // A suggested name longer than a line may be: Up must still keep the limit.
  const std::string suggestion = suggested ? "Suggested_" + std::string(kMaxInputLine, 'n') : std::string();
  LineEditState state;
  state.suggestion = suggestion;
  std::vector<Key> keys;
  bool onlyPlain = true;  // printable ASCII only: each byte is its own character
  std::string plain;
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char byte = data[i];
    if (byte < 0x20 || byte >= 0x7F) onlyPlain = false;
    else plain += static_cast<char>(byte);
    keys.clear();
    feedKeyByte(decoder, byte, keys);
    // A byte never completes more than a broken character and its own key.
    FUZZ_CHECK(keys.size() <= 2);
    if (i + 1 == size) finishPendingKey(decoder, keys);
    for (const Key& key : keys) {
      if (key.kind == EditKey::Character) {
        unsigned char c = static_cast<unsigned char>(key.character);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        if (utf8) FUZZ_CHECK(c < 0x7F || c >= 0x80);
      }
      KeyOutcome outcome = applyKey(state, key);
      FUZZ_CHECK(state.cursor <= state.line.size());
      FUZZ_CHECK(state.line.size() <= kMaxInputLine);
      if (key.kind == EditKey::Up && !suggested) FUZZ_CHECK(outcome == KeyOutcome::Bell);
      if (outcome == KeyOutcome::Enter || outcome == KeyOutcome::Break) {
        state = LineEditState{};
        state.suggestion = suggestion;
      }
    }
    for (char c : state.line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
  FUZZ_CHECK(!decoderWaiting(decoder));
  if (onlyPlain && size > 0 && plain.size() <= kMaxInputLine) FUZZ_CHECK(state.line == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  checkValueRules(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  checkEditing(data + 1, size - 1, data[0] & 1, data[0] & 2);
  return 0;
}

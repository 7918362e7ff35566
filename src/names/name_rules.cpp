/*
 * Turns ROM names from one form into another and compares them, byte by byte and without any
 * locale. Typed text passes through judgeTypedName, which cleans it with the forbidden-character
 * table and lays it into a blank-filled 48-byte field. The same cleaning makes file names from
 * stored names. The same-name functions all fold case through upperCaseAscii, so the direct
 * comparison, the key and the hash agree on which fields are equal.
 */
#include "name_rules.h"

#include <functional>

namespace kartuvo {

void fillForbiddenCharacterTable(ForbiddenCharacterTable& table) {
  static constexpr char kForbidden[18] = {',', ';', '.', ':', '*', '/', '\\', '+', '{',
                                          '}', '[', ']', '|', '?', '(', ')', '"', ' '};
  table.forbidden.fill(false);
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    table.entries[i] = kForbidden[i];
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    table.forbidden[static_cast<unsigned char>(kForbidden[i])] = true;
  }
}

const ForbiddenCharacterTable& forbiddenCharacters() {
  static const ForbiddenCharacterTable table = [] {
    ForbiddenCharacterTable filled;
    fillForbiddenCharacterTable(filled);
    return filled;
  }();
  return table;
}

std::string cleanTypedName(const ForbiddenCharacterTable& table, std::string_view typed) {
  std::string clean(typed);
  for (char& c : clean) {
    if (table.forbidden[static_cast<unsigned char>(c)]) c = '_';
  }
  return clean;
}

NameField toNameField(std::string_view text) {
  NameField field;
  field.fill(' ');
  for (std::size_t i = 0; i < text.size() && i < kNameSize; ++i) field[i] = text[i];
  return field;
}

std::string trimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // Text of blanks alone ends here; substr would throw if it were given npos as its start.
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string trimNameField(const NameField& field) {
  return trimBlanks(std::string_view(field.data(), field.size()));
}

// A flag flips at each "~", so "A~B~C~D" gives "A (B)C (D": the third opens again and stays
// unclosed.
std::string toDisplayForm(std::string_view storedForm) {
  std::string shown;
  shown.reserve(storedForm.size() + 8);
  bool open = false;
  for (char c : storedForm) {
    if (c == '_') {
      shown += ' ';
    } else if (c == '~') {
      shown += open ? ")" : " (";
      open = !open;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string toMatchingForm(std::string_view text) {
  // Trimming comes before the replacement, or the outer blanks would turn into "_" and stay.
  std::string matching = upperCaseAscii(trimBlanks(text));
  for (char& c : matching) {
    if (c == ' ' || c == '~') c = '_';
  }
  return matching;
}

bool sameName(const NameField& a, const NameField& b) {
  return equalIgnoringCase(std::string_view(a.data(), a.size()), std::string_view(b.data(), b.size()));
}

std::string sameNameKey(const NameField& field) {
  return upperCaseAscii(std::string_view(field.data(), field.size()));
}

bool sameNameFields(const char* a, const char* b) {
  for (std::size_t i = 0; i < kNameSize; ++i) {
    if (upperCaseAscii(a[i]) != upperCaseAscii(b[i])) return false;
  }
  return true;
}

// Folds case exactly as sameNameFields does, since a hash table needs equal fields to have equal
// hashes.
std::size_t sameNameHash(const char* field) {
  char key[kNameSize];
  for (std::size_t i = 0; i < kNameSize; ++i) key[i] = upperCaseAscii(field[i]);
  return std::hash<std::string_view>{}(std::string_view(key, kNameSize));
}

std::string targetFileName(std::string_view storedForm) {
  std::string name = cleanTypedName(forbiddenCharacters(), storedForm);
  if (name.empty()) name = "_";
  // The extension is added after cleaning, which would turn its dot into "_".
  return name + ".rom";
}

TypedNameAnswer judgeTypedName(const ForbiddenCharacterTable& table, const std::string& typed) {
  TypedNameAnswer answer;
  if (typed == "!q") answer.verdict = TypedNameVerdict::Quit;
  else if (typed.size() > kNameSize) answer.verdict = TypedNameVerdict::TooLong;
  else if (typed.empty()) answer.verdict = TypedNameVerdict::Empty;
  else {
    answer.verdict = TypedNameVerdict::Name;
    answer.field = toNameField(cleanTypedName(table, typed));
  }
  return answer;
}

}  // namespace kartuvo

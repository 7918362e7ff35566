// The name conversions on any bytes: a cleaned name keeps its length and
// holds no forbidden character; a name field is always 48 bytes, the text
// filled with blanks or cut; the display form shows "_" as a blank and each
// pair of "~" as " (" and ")", so it is the stored form's length plus one
// byte per opening "~"; the matching form is trimmed, upper-cased and holds
// no blank or "~"; "same name" is exactly "same key".
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "name_rules.h"

using namespace kartuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ForbiddenCharacterTable table = [] {
    ForbiddenCharacterTable t;
    fillForbiddenCharacterTable(t);
    return t;
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t half = text.size() / 2;
  std::string other = text.substr(half);

  // The 18 characters of the name rules, as the user's guide lists them.
  static const std::string kForbidden(",;.:*/\\+{}[]|?()\" ");
  std::string clean = cleanTypedName(table, text);
  FUZZ_CHECK(clean.size() == text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool forbidden = kForbidden.find(text[i]) != std::string::npos;
    FUZZ_CHECK(clean[i] == (forbidden ? '_' : text[i]));
  }

  NameField field = toNameField(text);
  FUZZ_CHECK(field.size() == kNameSize);
  for (std::size_t i = 0; i < kNameSize; ++i) FUZZ_CHECK(field[i] == (i < text.size() ? text[i] : ' '));
  std::string trimmed = trimNameField(field);
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
  FUZZ_CHECK(toNameField(trimmed) == toNameField(trimBlanks(std::string(field.data(), kNameSize))));

  std::string shown = toDisplayForm(text);
  std::size_t tildes = 0;
  for (char c : text) tildes += c == '~';
  FUZZ_CHECK(shown.size() == text.size() + (tildes + 1) / 2);
  FUZZ_CHECK(shown.find('_') == std::string::npos && shown.find('~') == std::string::npos);
  // A whole field never shows as more than 48 + 24 bytes.
  FUZZ_CHECK(toDisplayForm(std::string(field.data(), kNameSize)).size() <= kNameSize + kNameSize / 2);

  std::string matching = toMatchingForm(text);
  FUZZ_CHECK(matching.size() <= text.size());
  for (char c : matching) FUZZ_CHECK(!(c >= 'a' && c <= 'z') && c != ' ' && c != '~');
  FUZZ_CHECK(toMatchingForm(matching) == matching);
  FUZZ_CHECK(toMatchingForm(upperCaseAscii(text)) == matching);

  NameField second = toNameField(other);
  FUZZ_CHECK(sameName(field, second) == (sameNameKey(field) == sameNameKey(second)));
  FUZZ_CHECK(sameName(field, second) == sameName(second, field));
  FUZZ_CHECK(sameName(field, toNameField(upperCaseAscii(text))));
  FUZZ_CHECK(sameNameKey(field).size() == kNameSize);

  TypedNameAnswer answer = judgeTypedName(table, text);
  if (text == "!q") FUZZ_CHECK(answer.verdict == TypedNameVerdict::Quit);
  else if (text.size() > kNameSize) FUZZ_CHECK(answer.verdict == TypedNameVerdict::TooLong);
  else if (text.empty()) FUZZ_CHECK(answer.verdict == TypedNameVerdict::Empty);
  else {
    FUZZ_CHECK(answer.verdict == TypedNameVerdict::Name);
    FUZZ_CHECK(answer.field == toNameField(clean));
  }
  return 0;
}

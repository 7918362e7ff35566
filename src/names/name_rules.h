// ROM names and their three forms. The stored form is what the database
// holds ("My_Game~Demo~"), the display form is how people read it
// ("My Game (Demo)"), and the matching form is what the name search compares
// ("MY_GAME_DEMO_"). All names are code page 437 byte strings.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ascii.h"

namespace kartuvo {

inline constexpr std::size_t kNameSize = 48;

// The 48-byte name field of a database record: the name, then blanks.
using NameField = std::array<char, kNameSize>;

// The characters a typed name may not hold; each becomes "_" when cleaned.
struct ForbiddenCharacterTable {
  std::array<char, 18> entries{};
  std::array<bool, 256> forbidden{};  // the same entries, for a quick test
};

// Fills the table with , ; . : * / \ + { } [ ] | ? ( ) " and the blank.
void fillForbiddenCharacterTable(ForbiddenCharacterTable& table);
// The table, filled once: it never changes during a run.
const ForbiddenCharacterTable& forbiddenCharacters();

// Every forbidden byte becomes "_"; the length and everything else stay.
std::string cleanTypedName(const ForbiddenCharacterTable& table, std::string_view typed);
// The first 48 bytes of the text, filled with blanks to 48.
NameField toNameField(std::string_view text);
// The field without its leading and trailing blanks (0x20 only).
std::string trimNameField(const NameField& field);
std::string trimBlanks(std::string_view text);
// "_" shows as a blank; the first "~" of each pair as " (", the second as ")".
std::string toDisplayForm(std::string_view storedForm);
// The file name a record's image gets in know/, as a command line names it:
// the stored form cleaned like a typed name (so a name from another program
// loses its blanks, dots, slashes and wildcards), "_" for an empty one, and
// ".rom". The bytes no host file name can hold (control bytes) are made "_"
// by the command interpreter, like those of every other name.
std::string targetFileName(std::string_view storedForm);
// Trimmed, a-z upper-cased, blanks and "~" written as "_".
std::string toMatchingForm(std::string_view text);
// The two fields are equal once a-z are upper-cased, all 48 bytes compared.
[[nodiscard]] bool sameName(const NameField& a, const NameField& b);
// The 48 bytes of the field with a-z upper-cased: two fields are the same
// name exactly when their keys are equal, so an index of keys answers the
// duplicate test without comparing every record.
std::string sameNameKey(const NameField& field);
// The same test and a hash of the key, for 48-byte name fields in place
// (a record's bytes), without making the key.
bool sameNameFields(const char* a, const char* b);
std::size_t sameNameHash(const char* field);

// What a name prompt does with the text the user typed.
enum class TypedNameVerdict {
  Quit,     // the exact word "!q"
  TooLong,  // more than 48 bytes: ask again
  Empty,    // no name: skip or keep
  Name,     // a name; its field is cleaned and filled
};
struct TypedNameAnswer {
  TypedNameVerdict verdict = TypedNameVerdict::Empty;
  NameField field{};  // for Name: toNameField(cleanTypedName(typed))
};
TypedNameAnswer judgeTypedName(const ForbiddenCharacterTable& table, const std::string& typed);

}  // namespace kartuvo

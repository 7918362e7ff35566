// The name rules: cleaning a typed name, the name field, the display and
// matching forms, the same-name test and the typed-name acceptance.
#include "name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace kartuvo {
namespace {

// A fresh table for each call, filled here by hand, so no test depends on the shared one behind
// forbiddenCharacters().
ForbiddenCharacterTable filledTable() {
  ForbiddenCharacterTable table;
  fillForbiddenCharacterTable(table);
  return table;
}

// All 48 bytes with the fill included: a field has no terminator, so its length has to be given.
std::string fieldText(const NameField& field) { return std::string(field.data(), field.size()); }

// The text may be at most kNameSize bytes, because the unsigned subtraction would wrap for a
// longer one. "Alpha" gets 43 blanks.
std::string padded(const std::string& text) { return text + std::string(kNameSize - text.size(), ' '); }

// Every character a user can type on the keyboard's ASCII keys: exactly the
// 18 of the name rules become "_" (blank, double quote, ( ) * + , . / : ; ?
// [ \ ] { | }), every other one stays.
TEST(ForbiddenCharacters, TheEighteenATypedNameCannotHold) {
  std::string typed;
  // The loop ends at 0x7E, below the largest value of a signed char, so the last ++c cannot
  // overflow.
  for (char c = ' '; c <= '~'; ++c) typed += c;
  // The expected text holds 19 underscores: 18 are replacements, and the one between ^ and ` is
  // the typed underscore itself.
  EXPECT_EQ(cleanTypedName(filledTable(), typed),
            "_!_#$%&'_____-__0123456789__<=>_@ABCDEFGHIJKLMNOPQRSTUVWXYZ___^_`"
            "abcdefghijklmnopqrstuvwxyz___~");
}

struct TextCase {
  std::string in;
  std::string out;
};
// GoogleTest finds this by the type's namespace, so it has to stay beside TextCase. PrintToString
// escapes control bytes and quotes, which keeps a failing case readable.
void PrintTo(const TextCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.in); }

class CleanTypedName : public ::testing::TestWithParam<TextCase> {};
TEST_P(CleanTypedName, ForbiddenBytesBecomeUnderscores) {
  EXPECT_EQ(cleanTypedName(filledTable(), GetParam().in), GetParam().out);
}
// Neighbouring forbidden bytes are not merged: the blank and "(" in "My Game (Demo)" give two
// underscores. "~" passes through, so cleaning a stored form such as "My_Game~Demo~" changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    NameRules, CleanTypedName,
    ::testing::Values(TextCase{"My Game (Demo)", "My_Game__Demo_"}, TextCase{"(?)", "___"},
                      TextCase{"My_Game~Demo~", "My_Game~Demo~"}, TextCase{"  Alpha  ", "__Alpha__"},
                      TextCase{"a,b;c.d:e*f/g\\h+i{j}k[l]m|n\"o", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o"},
                      // Not forbidden: - ' ! digits, either case, code page 437 letters, tab.
                      TextCase{"Don't-Stop! 2 A\xa4o\t", "Don't-Stop!_2_A\xa4o\t"}, TextCase{"", ""}));

class DisplayForm : public ::testing::TestWithParam<TextCase> {};
TEST_P(DisplayForm, UnderscoresAndTildePairs) { EXPECT_EQ(toDisplayForm(GetParam().in), GetParam().out); }
// Tildes alternate from the left: in "A~B~C~D" the first opens, the second closes and the third
// opens again, giving "A (B)C (D". An odd tilde leaves its parenthesis open, and the opening one
// brings its blank even at the start of a name.
INSTANTIATE_TEST_SUITE_P(NameRules, DisplayForm,
                         ::testing::Values(TextCase{"My_Game~Demo~", "My Game (Demo)"},
                                           TextCase{"Game~Demo", "Game (Demo"},
                                           TextCase{"A~B~C~D", "A (B)C (D"},
                                           TextCase{"~Demo~Game", " (Demo)Game"}, TextCase{"__", "  "},
                                           TextCase{"a b", "a b"}, TextCase{"", ""}));

// The open-parenthesis indicator starts cleared for every name.
TEST(DisplayForm, TheIndicatorDoesNotCarryOver) {
  // The first name ends with its parenthesis still open. If that state survived the call,
  // "Next~Name~" would come out as "Next)Name (".
  EXPECT_EQ(toDisplayForm("Odd~One"), "Odd (One");
  EXPECT_EQ(toDisplayForm("Next~Name~"), "Next (Name)");
}

class MatchingForm : public ::testing::TestWithParam<TextCase> {};
TEST_P(MatchingForm, TrimmedUpperCasedBlanksAndTildesAsUnderscores) {
  EXPECT_EQ(toMatchingForm(GetParam().in), GetParam().out);
}
// Trimming has to come before the underscores are written, or "  my game " would become
// "__MY_GAME_". The last "~" of "My_Game~Demo~" is no blank, so it survives as "_".
INSTANTIATE_TEST_SUITE_P(NameRules, MatchingForm,
                         ::testing::Values(TextCase{"  my game ", "MY_GAME"},
                                           TextCase{"Game~Demo", "GAME_DEMO"},
                                           TextCase{"My_Game~Demo~", "MY_GAME_DEMO_"},
                                           TextCase{"A\xa4o", "A\xa4O"},  // 0xA4 is not a to z
                                           TextCase{"(x)", "(X)"},        // no cleaning here
                                           TextCase{"\tab\t", "\tAB\t"},  // only blanks are trimmed
                                           TextCase{"   ", ""}));

TEST(MatchingForm, ALowerCaseEnyeNeverMatchesTheCapital) {
  // Both the name and the searched text go through toMatchingForm before the substring search.
  // 0xA5 is the capital of 0xA4 in code page 437, yet the two stay different bytes. The second
  // expectation shows that the same letter is found.
  EXPECT_EQ(toMatchingForm("A\xa4o").find(toMatchingForm("\xa5")), std::string::npos);
  EXPECT_NE(toMatchingForm("A\xa4o").find(toMatchingForm("\xa4")), std::string::npos);
}

// Only a to z have a capital; code page 437 letters (\x84 is a small a
// with diaeresis, \xA4 a small n with tilde), digits, signs and control
// bytes stay as they are.
TEST(UpperCaseAscii, OnlyAToZ) {
  std::string typed;
  for (char c = ' '; c <= '~'; ++c) typed += c;
  EXPECT_EQ(upperCaseAscii(typed),
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~");
  EXPECT_EQ(upperCaseAscii("\x84\x81\xA4\xA5\x8E\xE1\x7F\x01\t"), "\x84\x81\xA4\xA5\x8E\xE1\x7F\x01\t");
  // The length is passed explicitly on both sides, since a plain literal would end at the zero
  // byte. The "b" after that byte must be upper-cased too.
  EXPECT_EQ(upperCaseAscii(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}

TEST(NameField, FilledWithBlanksOrCut) {
  EXPECT_EQ(fieldText(toNameField("Alpha")), padded("Alpha"));
  EXPECT_EQ(fieldText(toNameField("")), padded(""));
  std::string full(48, 'x');
  EXPECT_EQ(fieldText(toNameField(full)), full);
  // Fifty bytes go in and the last two are dropped with no error; refusing a long name is the work
  // of judgeTypedName.
  EXPECT_EQ(fieldText(toNameField(full + "yz")), full);
}

TEST(NameField, TrimRemovesBlanksOnlyAtBothEnds) {
  // toNameField keeps the two leading blanks, so it is the trim that removes them, together with
  // the typed trailing blanks and the fill.
  EXPECT_EQ(trimNameField(toNameField("  My Game  ")), "My Game");
  EXPECT_EQ(trimNameField(toNameField("")), "");
  EXPECT_EQ(toDisplayForm(trimNameField(toNameField(""))), "");
  EXPECT_EQ(trimNameField(toNameField("\tTab\t")), "\tTab\t");
  NameField zeros{};
  EXPECT_EQ(trimNameField(zeros), std::string(48, '\0'));  // zero bytes are not blanks
  std::string full(48, 'x');
  EXPECT_EQ(trimNameField(toNameField(full)), full);
}

// The fields are compared byte by byte, with no trimming and no matching form: a leading blank
// makes another name, and "_" differs from the blank that fills the same position.
TEST(SameName, CaseOfAToZOnly) {
  EXPECT_TRUE(sameName(toNameField("Alpha"), toNameField("ALPHA")));
  EXPECT_TRUE(sameName(toNameField("alpha"), toNameField("alpha")));
  EXPECT_FALSE(sameName(toNameField("Alpha"), toNameField("Alpha_")));
  EXPECT_FALSE(sameName(toNameField("A\xa4o"), toNameField("A\xa5o")));
  EXPECT_FALSE(sameName(toNameField("Alpha"), toNameField(" Alpha")));
  // All 48 bytes count, the fill included.
  NameField zeroFilled{};
  // Copies the five letters without the literal's terminator; the other 43 bytes stay zero from
  // the initializer, where toNameField would put blanks.
  for (std::size_t i = 0; i < 5; ++i) zeroFilled[i] = "Alpha"[i];
  EXPECT_FALSE(sameName(toNameField("Alpha"), zeroFilled));
  // The deciding byte is the 48th, so a comparison that stopped one byte early would fail the
  // second expectation.
  std::string last(47, 'a');
  EXPECT_TRUE(sameName(toNameField(last + "b"), toNameField(std::string(47, 'A') + "B")));
  EXPECT_FALSE(sameName(toNameField(last + "b"), toNameField(last + "c")));
}

struct JudgeCase {
  const char* what;
  std::string typed;
  TypedNameVerdict verdict;
  std::string field;  // for Name
};
// Prints the label alone, which says which rule a failing case belongs to.
void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.what; }

class JudgeTypedName : public ::testing::TestWithParam<JudgeCase> {};
TEST_P(JudgeTypedName, AcceptanceRules) {
  const JudgeCase& c = GetParam();
  TypedNameAnswer answer = judgeTypedName(filledTable(), c.typed);
  EXPECT_EQ(answer.verdict, c.verdict) << c.what;
  // The field has a meaning only for the verdict Name; the empty text in the other cases is never
  // compared.
  if (c.verdict == TypedNameVerdict::Name) {
    EXPECT_EQ(fieldText(answer.field), c.field) << c.what;
  }
}

// The exit word must match the whole text: "!q " is three bytes long and becomes the name "!q_".
// The length is judged on the typed bytes, and emptiness too, so a single blank is a name. The
// cases are named by index because GoogleTest does not accept blanks in test names, and the labels
// hold them.
INSTANTIATE_TEST_SUITE_P(
    NameRules, JudgeTypedName,
    ::testing::Values(
        JudgeCase{"!q is the exit word", "!q", TypedNameVerdict::Quit, ""},
        JudgeCase{"!Q is a name", "!Q", TypedNameVerdict::Name, padded("!Q")},
        JudgeCase{"!q with more is a name", "!q ", TypedNameVerdict::Name, padded("!q_")},
        JudgeCase{"empty means no name", "", TypedNameVerdict::Empty, ""},
        JudgeCase{"a blank is a name of one underscore", " ", TypedNameVerdict::Name, padded("_")},
        JudgeCase{"48 bytes fill the field", std::string(47, 'n') + "(", TypedNameVerdict::Name,
                  std::string(47, 'n') + "_"},
        JudgeCase{"49 bytes are refused", std::string(49, 'n'), TypedNameVerdict::TooLong, ""},
        JudgeCase{"49 bytes are refused before cleaning", std::string(49, ' '), TypedNameVerdict::TooLong,
                  ""},
        JudgeCase{"cleaned and filled", "My Game (Demo)", TypedNameVerdict::Name, padded("My_Game__Demo_")},
        JudgeCase{"quoted blanks are kept and cleaned", "  Alpha  ", TypedNameVerdict::Name,
                  padded("__Alpha__")},
        JudgeCase{"a comma typed between quotes", "a,b", TypedNameVerdict::Name, padded("a_b")}),
    [](const ::testing::TestParamInfo<JudgeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(TargetFileName, CleanedStoredNamePlusExtension) {
  struct Case {
    std::string stored;
    std::string target;
  } cases[] = {
      {"Super_Game~Demo~", "Super_Game~Demo~.rom"},
      {"My Game", "My_Game.rom"},
      {"a\\b/c.d", "a_b_c_d.rom"},
      {"x>y|z&w", "x>y_z&w.rom"},  // ">" and "&" are no forbidden characters; the command takes them literally
      {"..", "__.rom"},
      {"", "_.rom"},
      {"A\xA4o", "A\xA4o.rom"},
  };
  for (const Case& c : cases) EXPECT_EQ(targetFileName(c.stored), c.target) << c.stored;
  // Control bytes become "_" where every name of a command line becomes a
  // host name (Interpreter.TargetNamesBecomePosixNames; RenameRoms'
  // Ctrl-Z case ends in know/Ctrl_Z.rom).
}

}  // namespace
}  // namespace kartuvo

// The key decoder and the editing core of the line editor, without a
// terminal: bytes in, keys out; keys in, line, cursor and mode out.
#include "line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_input.h"

namespace kartuvo {
namespace {

// The keys of a byte string; `pause` stands where no further byte came
// within the wait.
std::vector<Key> decode(const std::string& bytes, bool utf8 = true) {
  KeyDecoder decoder;
  decoder.utf8 = utf8;
  std::vector<Key> keys;
  for (char c : bytes) {
    // In a UTF-8 case this byte is taken out of the stream and becomes a call of finishPendingKey.
    // With utf8 false it is fed like the others, so such a case cannot contain a pause.
    if (c == '\xff' && utf8) finishPendingKey(decoder, keys);  // 0xFF never occurs in UTF-8
    else feedKeyByte(decoder, static_cast<unsigned char>(c), keys);
  }
  // The end of the bytes counts as a pause too: "\x1b" alone comes out as EraseLine, and a
  // half-received character as a refusal instead of vanishing from the result.
  finishPendingKey(decoder, keys);
  return keys;
}
// Being a std::string, it also keeps hex escapes apart: "\x1b" + pause + "a" cannot be misread as
// one longer escape, as "\x1ba" would be.
const std::string pause = "\xff";

std::string describe(const std::vector<Key>& keys) {
  static const char* names[] = {"Char",      "Backspace", "Delete", "Left",       "Right",     "WordLeft",
                                "WordRight", "Home",      "End",    "EraseToEnd", "EraseLine", "Insert",
                                "Up",        "Tab",       "Enter",  "Break",      "Refused"};
  std::string text;
  for (const Key& key : keys) {
    if (!text.empty()) text += ' ';
    text += names[static_cast<int>(key.kind)];
    if (key.kind == EditKey::Character) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "(%02X)", static_cast<unsigned char>(key.character));
      text += hex;
    }
  }
  return text;
}

// The expected keys are written in the form describe returns, so a row reads as text on both sides
// of the comparison.
struct DecodeCase {
  std::string bytes;
  std::string keys;
  bool utf8 = true;
};
// GoogleTest finds this overload by the argument's type and shows the bytes as an escaped string
// instead of dumping the struct's memory.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes); }

class KeyDecoding : public ::testing::TestWithParam<DecodeCase> {};
TEST_P(KeyDecoding, BytesToKeys) {
  EXPECT_EQ(describe(decode(GetParam().bytes, GetParam().utf8)), GetParam().keys)
      << ::testing::PrintToString(GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    LineEditor, KeyDecoding,
    ::testing::Values(
        DecodeCase{"a~ ", "Char(61) Char(7E) Char(20)"}, DecodeCase{"\x7f\x08", "Backspace Backspace"},
        DecodeCase{"\r\n", "Enter Enter"}, DecodeCase{"\t\x03\x0b", "Tab Break EraseToEnd"},
        DecodeCase{std::string("\x01\x1a\x00", 3), "Refused Refused Refused"},
        DecodeCase{"\x1b[3~\x1b[2~", "Delete Insert"},
        DecodeCase{"\x1b[D\x1bOD\x1b[C\x1bOC", "Left Left Right Right"},
        DecodeCase{"\x1b[1;5D\x1b[1;5C", "WordLeft WordRight"},
        DecodeCase{"\x1b[H\x1bOH\x1b[1~\x1b[7~", "Home Home Home Home"},
        DecodeCase{"\x1b[F\x1bOF\x1b[4~\x1b[8~", "End End End End"}, DecodeCase{"\x1b[1;5F", "EraseToEnd"},
        DecodeCase{"\x1b[A\x1bOA", "Up Up"},
        // Older and rxvt forms.
        DecodeCase{"\x1b[5D\x1b[5C\x1bOd\x1bOc\x1b[8^", "WordLeft WordRight WordLeft WordRight EraseToEnd"},
        // A lone Escape, also when keys follow after the pause.
        DecodeCase{"\x1b", "EraseLine"}, DecodeCase{"\x1b" + pause + "a", "EraseLine Char(61)"},
        DecodeCase{"\x1b\x1b" + pause, "EraseLine"},
        // Unknown sequences are swallowed whole: one refusal each, nothing typed.
        DecodeCase{"\x1b[B\x1bOB\x1b[1;5A\x1bOP\x1b[15~\x1b[1;2D\x1b[200~",
                   "Refused Refused Refused Refused Refused Refused Refused"},
        DecodeCase{"\x1b[12;34;56;78;90;12;34;56;78Dx", "Refused Char(78)"},
        DecodeCase{"\x1bx", "Refused"},                         // Alt+x
        DecodeCase{"\x1b\x1b[D", "Refused"},                    // Alt+Left
        DecodeCase{"\x1b[" + pause + "D", "Refused Char(44)"},  // broken off
        DecodeCase{"\x1bO" + pause, "Refused"},
        // UTF-8 to code page 437.
        DecodeCase{"\xc3\xb1\xc3\x91\xc3\xa9", "Char(A4) Char(A5) Char(82)"},
        DecodeCase{"\xe2\x96\x91\xcf\x80", "Char(B0) Char(E3)"},
        DecodeCase{"\xe2\x82\xac", "Refused"},      // the euro sign: not in code page 437
        DecodeCase{"\xf0\x9f\x98\x80", "Refused"},  // outside the plane
        DecodeCase{"\xc3"
                   "a",
                   "Refused Char(61)"},             // broken: the next byte is its own key
        DecodeCase{"\x80\xbf", "Refused Refused"},  // stray continuation bytes
        DecodeCase{"\xc1\xb1", "Refused Refused"},  // an overlong coding
        DecodeCase{"\xe0\x81\xb1", "Refused"},      // overlong in three bytes
        DecodeCase{"\x1b\xc3\xb1", "Refused"},      // Alt+ñ
        DecodeCase{"\xc3" + pause, "Refused"},
        // Without a UTF-8 locale the bytes are code page 437 already.
        DecodeCase{"\xa4\x82", "Char(A4) Char(82)", false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return "Case" + std::to_string(info.index); });

// The instantiated cases run under the suite name LineEditor/KeyDecoding, so this plain TEST does
// not mix two fixtures in one suite. The final check of the keys shows that the held bytes 1B, [
// and C3 produced no key of their own.
TEST(KeyDecoding, WaitsOnlyInsideASequence) {
  KeyDecoder decoder;
  decoder.utf8 = true;
  std::vector<Key> keys;
  EXPECT_FALSE(decoderWaiting(decoder));
  feedKeyByte(decoder, 0x1B, keys);
  EXPECT_TRUE(decoderWaiting(decoder));
  feedKeyByte(decoder, '[', keys);
  EXPECT_TRUE(decoderWaiting(decoder));
  feedKeyByte(decoder, 'D', keys);
  EXPECT_FALSE(decoderWaiting(decoder));
  feedKeyByte(decoder, 0xC3, keys);
  EXPECT_TRUE(decoderWaiting(decoder));
  feedKeyByte(decoder, 0xB1, keys);
  EXPECT_FALSE(decoderWaiting(decoder));
  EXPECT_EQ(describe(keys), "Left Char(A4)");
}

// ---------------------------------------------------------------------------
// The editing core.

Key ch(char c) { return Key{EditKey::Character, c}; }
Key k(EditKey kind) { return Key{kind, 0}; }

// Starts with an empty line in overwriting mode. The methods return the editor itself, so a test
// chains keys and then reads state, bells or last.
struct Editor {
  LineEditState state;
  int bells = 0;
  KeyOutcome last = KeyOutcome::Edited;

  Editor& type(const std::string& text) {
    for (char c : text) press(ch(c));
    return *this;
  }
  // The other overload and type both end up here, which keeps the bell count and the last outcome
  // in one place. The count adds up over the whole test, while last holds the latest key's
  // outcome.
  Editor& press(Key key) {
    last = applyKey(state, key);
    if (last == KeyOutcome::Bell) ++bells;
    return *this;
  }
  Editor& press(EditKey kind, int times = 1) {
    for (int i = 0; i < times; ++i) press(k(kind));
    return *this;
  }
};

// Bells are not compared here; a test that expects a refusal, or none, checks the count itself.
void expectState(const Editor& e, const std::string& line, std::size_t cursor, bool inserting) {
  EXPECT_EQ(e.state.line, line);
  EXPECT_EQ(e.state.cursor, cursor);
  EXPECT_EQ(e.state.inserting, inserting);
}

TEST(LineEditing, TypingOverwritesOrExtends) {
  Editor e;
  e.type("abcd");
  expectState(e, "abcd", 4, false);
  // The cursor goes from 4 to 1; X, Y and Z replace b, c and d, and W, typed at the end, extends
  // the line to 5.
  e.press(EditKey::Left, 3).type("XYZW");
  expectState(e, "aXYZW", 5, false);
}

TEST(LineEditing, BackspaceAndDelete) {
  Editor e;
  e.type("abcd").press(EditKey::Left).press(EditKey::Backspace);
  expectState(e, "abd", 2, false);
  e.press(EditKey::Delete);
  expectState(e, "ab", 2, false);
  e.press(EditKey::Delete);  // nothing under the cursor
  expectState(e, "ab", 2, false);
  e.press(EditKey::Home).press(EditKey::Backspace);  // nothing left of it
  expectState(e, "ab", 0, false);
  // Deleting where there is nothing to delete counts as Edited, not as a refusal.
  EXPECT_EQ(e.bells, 0);
}

TEST(LineEditing, CursorKeysStopAtTheEnds) {
  Editor e;
  e.type("ab").press(EditKey::Right);
  expectState(e, "ab", 2, false);
  e.press(EditKey::Left, 5);
  expectState(e, "ab", 0, false);
  e.press(EditKey::End);
  expectState(e, "ab", 2, false);
}

TEST(LineEditing, WordsAreLettersAndDigits) {
  Editor e;
  // The words start at 2 (ab12), 8 (cd), 11 (ef) and 15 (g); the underscore separates like a
  // blank. With no word left in its direction the cursor goes to the end of the line, 0 or 18, and
  // stays there.
  e.type("  ab12 -cd_ef..g  ");
  std::vector<std::size_t> left;
  for (int i = 0; i < 6; ++i) left.push_back(e.press(EditKey::WordLeft).state.cursor);
  EXPECT_EQ(left, (std::vector<std::size_t>{15, 11, 8, 2, 0, 0}));
  std::vector<std::size_t> right;
  for (int i = 0; i < 6; ++i) right.push_back(e.press(EditKey::WordRight).state.cursor);
  EXPECT_EQ(right, (std::vector<std::size_t>{2, 8, 11, 15, 18, 18}));
  // Code page 437 letters do not make words.
  Editor f;
  // If A4 counted as a letter, the three bytes would be one word and the cursor would land on 0.
  f.type("A\xa4o").press(EditKey::WordLeft);
  EXPECT_EQ(f.state.cursor, 2u);
}

// Each character at the edges of the ranges A-Z, a-z and 0-9, between two
// letters: Ctrl+Left from the end crosses it when it belongs to the word.
TEST(LineEditing, TheEdgesOfTheWordCharacters) {
  for (char inside : std::string("AZaz09")) {
    Editor e;
    e.type(std::string("x") + inside + "y").press(EditKey::WordLeft);
    EXPECT_EQ(e.state.cursor, 0u) << inside;
  }
  for (char outside : std::string("@[`{/:")) {
    Editor e;
    e.type(std::string("x") + outside + "y").press(EditKey::WordLeft);
    EXPECT_EQ(e.state.cursor, 2u) << outside;
  }
}

TEST(LineEditing, EraseToEndAndEraseLine) {
  Editor e;
  e.type("abcdef").press(EditKey::Left, 2).press(EditKey::EraseToEnd);
  expectState(e, "abcd", 4, false);
  e.press(EditKey::Left).press(EditKey::EraseLine);
  expectState(e, "", 0, false);
}

TEST(LineEditing, InsertAndTheKeysThatEndIt) {
  for (EditKey back : {EditKey::Left, EditKey::Right, EditKey::WordLeft, EditKey::WordRight, EditKey::Home,
                       EditKey::End, EditKey::EraseToEnd, EditKey::EraseLine, EditKey::Enter}) {
    // A new editor for each key, since the key before has already ended the insert mode.
    Editor e;
    e.type("ab cd").press(EditKey::Left, 2).press(EditKey::Insert);
    EXPECT_TRUE(e.state.inserting);
    e.press(back);
    EXPECT_FALSE(e.state.inserting) << static_cast<int>(back);
  }
  // Insert is in this list because it is no toggle: pressed a second time, it leaves the mode on.
  for (EditKey keep :
       {EditKey::Backspace, EditKey::Delete, EditKey::Tab, EditKey::Insert, EditKey::Refused}) {
    Editor e;
    e.type("ab cd").press(EditKey::Left, 2).press(EditKey::Insert).press(keep);
    EXPECT_TRUE(e.state.inserting) << static_cast<int>(keep);
  }
  Editor e;
  e.type("abcd").press(EditKey::Home).press(EditKey::Insert).type("XY");
  expectState(e, "XYabcd", 2, true);
}

TEST(LineEditing, TabFillsToTheNextMultipleOfEight) {
  Editor e;
  e.press(EditKey::Tab);
  expectState(e, std::string(8, ' '), 8, false);
  // From column 11 the next multiple of 8 is 16, hence five blanks; at a multiple, as in the first
  // press, a tab takes the full eight.
  e.type("abc").press(EditKey::Tab);
  expectState(e, std::string(8, ' ') + "abc" + std::string(5, ' '), 16, false);
  // Overwriting: the blanks replace what is there, the length may grow.
  Editor o;
  // From 1 to 8 seven blanks replace b to h. The next tab, from 8 to 16, replaces i and j and
  // lengthens the line from 10 to 16.
  o.type("abcdefghij").press(EditKey::Home).press(EditKey::Right).press(EditKey::Tab);
  expectState(o, "a       ij", 8, false);
  o.press(EditKey::Tab);
  expectState(o, "a" + std::string(15, ' '), 16, false);
  // Inserting: the blanks push the rest right.
  Editor i;
  i.type("abcd").press(EditKey::Home).press(EditKey::Right).press(EditKey::Insert).press(EditKey::Tab);
  expectState(i, "a       bcd", 8, true);
}

TEST(LineEditing, TheLineHolds255Characters) {
  Editor e;
  e.type(std::string(255, 'x'));
  expectState(e, std::string(255, 'x'), 255, false);
  e.type("y");
  EXPECT_EQ(e.bells, 1);
  expectState(e, std::string(255, 'x'), 255, false);
  // Overwriting inside a full line is fine; inserting into it rings.
  e.press(EditKey::Home).type("y");
  EXPECT_EQ(e.state.line, "y" + std::string(254, 'x'));
  e.press(EditKey::Insert).type("z");
  EXPECT_EQ(e.bells, 2);
  EXPECT_EQ(e.state.line, "y" + std::string(254, 'x'));
  EXPECT_EQ(e.state.cursor, 1u);
}

TEST(LineEditing, ATabThatWouldPassTheLimitRingsAndChangesNothing) {
  Editor e;
  e.type(std::string(250, 'x'));
  e.press(EditKey::Tab);  // 250 to 256
  EXPECT_EQ(e.bells, 1);
  expectState(e, std::string(250, 'x'), 250, false);
  // Inside the line, overwriting, it fits.
  e.press(EditKey::Home).press(EditKey::Tab);
  expectState(e, std::string(8, ' ') + std::string(242, 'x'), 8, false);
  // Inserting 8 blanks into 250 characters does not.
  e.press(EditKey::Insert).press(EditKey::Tab);
  EXPECT_EQ(e.bells, 2);
  EXPECT_EQ(e.state.line.size(), 250u);
  // Ties the literal lengths in these tests to the constant: with another limit, 250 plus a tab
  // might no longer pass it.
  EXPECT_EQ(kMaxInputLine, 255u);
}

// Up puts the prompt's suggested name into the line, whatever the line
// held, with the cursor after it and overwriting; a prompt without one
// refuses the key and keeps the line as it was.
TEST(LineEditing, UpTakesTheSuggestedName) {
  Editor offered;
  offered.state.suggestion = "Knightmare";
  offered.type("xy").press(EditKey::Home).press(EditKey::Insert).press(EditKey::Up);
  expectState(offered, "Knightmare", 10, false);
  offered.press(EditKey::Left, 4).type("Z");
  expectState(offered, "KnightZare", 7, false);
  offered.press(EditKey::Up);  // again: the suggestion, not the edited line
  expectState(offered, "Knightmare", 10, false);
  EXPECT_EQ(offered.bells, 0);

  Editor none;
  none.type("ab").press(EditKey::Left).press(EditKey::Insert).press(EditKey::Up);
  EXPECT_EQ(none.last, KeyOutcome::Bell);
  expectState(none, "ab", 1, true);

  Editor longest;
  longest.state.suggestion = std::string(300, 'n');
  longest.press(EditKey::Up);
  expectState(longest, std::string(kMaxInputLine, 'n'), kMaxInputLine, false);
}

TEST(LineEditing, EnterBreakAndRefusedKeys) {
  Editor e;
  e.type("ab").press(EditKey::Left);
  // Enter leaves line and cursor as they are, and LineEditState holds no mark of a finished line,
  // so the same editor can go on taking keys.
  EXPECT_EQ(e.press(EditKey::Enter).last, KeyOutcome::Enter);
  expectState(e, "ab", 1, false);  // Enter anywhere in the line
  EXPECT_EQ(e.press(EditKey::Break).last, KeyOutcome::Break);
  EXPECT_EQ(e.press(EditKey::Refused).last, KeyOutcome::Bell);
  expectState(e, "ab", 1, false);
}

}  // namespace
}  // namespace kartuvo

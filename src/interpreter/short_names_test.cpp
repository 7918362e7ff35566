// Short names and aliases of the INBOX listing.
#include "short_names.h"

#include <gtest/gtest.h>

#include <set>

namespace kartuvo::platform {
namespace {

TEST(ShortNameCharacters, LettersDigitsAndTheSixteenSigns) {
  std::string allowed;
  for (int byte = 0; byte < 256; ++byte) {
    if (isShortNameCharacter(static_cast<unsigned char>(byte))) allowed += static_cast<char>(byte);
  }
  EXPECT_EQ(allowed,
            "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`abcdefghijklmnopqrstuvwxyz{}~");
}

TEST(ShortNames, OneFileAlone) {
  struct Case {
    std::string base;
    const char* shortName;
  } cases[] = {
      {"GAME1", "GAME1"},
      {"game1", "GAME1"},           // its own name, upper-cased
      {"Game Name Long", "GAMENA~1"},
      {"12345678", "12345678"},      // eight fill the field
      {"123456789", "123456~1"},     // nine do not
      {"A", "A"},
      {"!#$%&'()", "!#$%&'()"},
      {"-@^_`{}~", "-@^_`{}~"},
      {"abc defg", "ABCDEF~1"},      // a blank inside
      {" x", "X~1"},
      {"a.b", "AB~1"},               // the dot is dropped
      {"x.rom", "XROM~1"},           // x.rom.rom
      {"v1.2.3", "V123~1"},
      {"a+b", "AB~1"},
      {"[x];y,z=", "XYZ~1"},
      {"\xC3\xB1" "and\xC3\xBA", "AND~1"},  // UTF-8 bytes are no short-name characters
      {"\xA4", "ROM~1"},             // nothing allowed remains
      {"...", "ROM~1"},
      {"  ", "ROM~1"},
      {"Super Mario Bros", "SUPERM~1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(makeShortNames({c.base}), std::vector<std::string>{c.shortName}) << c.base;
  }
}

TEST(ShortNames, NamesOfOneListing) {
  struct Case {
    std::vector<std::string> bases;  // in listing order
    std::vector<std::string> shortNames;
  } cases[] = {
      // Two files whose names differ only in case: the first keeps the name.
      {{"GAME1", "game1"}, {"GAME1", "GAME1~1"}},
      {{"GAME1", "Game1", "game1"}, {"GAME1", "GAME1~1", "GAME1~2"}},
      // A file whose own name is an alias form keeps it, even listed later.
      {{"Game Name Long", "GAMENA~1"}, {"GAMENA~2", "GAMENA~1"}},
      {{"Game Name Long", "Game Name Longer", "Game Name"}, {"GAMENA~1", "GAMENA~2", "GAMENA~3"}},
      {{"\xA4", "ROM~1", "\x81"}, {"ROM~2", "ROM~1", "ROM~3"}},
      // An alias never takes a name another alias already has.
      {{"GAME1~1", "GAME1", "game1"}, {"GAME1~1", "GAME1", "GAME1~2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(makeShortNames(c.bases), c.shortNames) << c.bases[0];
}

std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> bases;
  for (int i = 0; i < count; ++i) bases.push_back(stem + std::to_string(1000 + i));
  return bases;
}

TEST(ShortNames, ManyCollisionsShortenThePrefix) {
  std::vector<std::string> shortNames = makeShortNames(numbered("Game Name ", 101));
  EXPECT_EQ(shortNames[0], "GAMENA~1");
  EXPECT_EQ(shortNames[8], "GAMENA~9");
  EXPECT_EQ(shortNames[9], "GAMEN~10");
  EXPECT_EQ(shortNames[98], "GAMEN~99");
  EXPECT_EQ(shortNames[99], "GAME~100");
  EXPECT_EQ(shortNames[100], "GAME~101");
}

TEST(ShortNames, ShortenedPrefixesOfOtherNamesAreAvoided) {
  // Ten GAMENA names take GAMEN~10 on their tenth; the names whose prefix is
  // GAMEN find ~10 taken and go on to ~11.
  std::vector<std::string> bases = numbered("Game Name ", 10);
  for (int i = 1; i <= 11; ++i) bases.push_back("Game n" + std::string(i, '+'));
  std::vector<std::string> shortNames = makeShortNames(bases);
  EXPECT_EQ(shortNames[9], "GAMEN~10");
  EXPECT_EQ(shortNames[10], "GAMEN~1");
  EXPECT_EQ(shortNames[18], "GAMEN~9");
  EXPECT_EQ(shortNames[19], "GAMEN~11");
  EXPECT_EQ(shortNames[20], "GAMEN~12");
}

TEST(ShortNames, TheVolumesOwnShortNamesComeFirst) {
  // The volume named the second file GAMENA~1 and the fourth GAME1 (a file
  // renamed after its short name was made); the others get aliases and own
  // names around them, never one of theirs.
  std::vector<std::string> bases = {"Game Name A", "Game Name B", "Game Name C", "longer name", "game1"};
  std::vector<std::string> given = {"", "GAMENA~1", "", "game1", ""};
  EXPECT_EQ(makeShortNames(bases, given),
            (std::vector<std::string>{"GAMENA~2", "GAMENA~1", "GAMENA~3", "GAME1", "GAME1~1"}));
  // With none given, the alias rule alone.
  EXPECT_EQ(makeShortNames({"Game Name A", "Game Name B"}, {}),
            (std::vector<std::string>{"GAMENA~1", "GAMENA~2"}));
}

TEST(ShortNames, AlwaysUniqueAndWithinEightCharacters) {
  std::vector<std::string> bases = numbered("Game Name ", 1200);
  for (int i = 0; i < 300; ++i) bases.push_back("game" + std::to_string(i));
  for (int i = 0; i < 300; ++i) bases.push_back("GAME" + std::to_string(i));
  for (int i = 0; i < 300; ++i) bases.push_back("\xA4" + std::to_string(i) + "\xA4\xA4\xA4\xA4\xA4\xA4");
  std::vector<std::string> shortNames = makeShortNames(bases);
  ASSERT_EQ(shortNames.size(), bases.size());
  std::set<std::string> seen;
  for (const std::string& name : shortNames) {
    EXPECT_GE(name.size(), 1u);
    EXPECT_LE(name.size(), kShortNameLength) << name;
    for (char ch : name) EXPECT_TRUE(isShortNameCharacter(static_cast<unsigned char>(ch))) << name;
    for (char ch : name) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << name;
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
  EXPECT_EQ(shortNames[1200], "GAME0");
  EXPECT_EQ(shortNames[1500], "GAME0~1");
  EXPECT_EQ(shortNames[998], "GAME~999");
  EXPECT_EQ(shortNames[1199], "GAM~1200");
  EXPECT_EQ(shortNames[1800], "0~1");
}

}  // namespace
}  // namespace kartuvo::platform

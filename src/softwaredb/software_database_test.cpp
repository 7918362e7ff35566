// Reading the software database: the facts of each dump, the table by
// SHA-1, and damaged files, which give what could be read and one problem.
#include "software_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo {
namespace {

using kartuvo::testing::TempDir;

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE softwaredb SYSTEM \"softwaredb1.dtd\">\n"
    "<softwaredb timestamp=\"1653155444\">\n";

// The body goes in as it is, with no escaping, so a test can pass tags, entities and CDATA and
// have them read as markup.
std::string document(const std::string& body) { return kHead + body + "</softwaredb>\n"; }

// A SHA-1 of 40 hex digits made of one repeated byte, such as "a1a1...a1".
std::string hashOf(const char* pair) {
  std::string hex;
  // Twenty times two digits give the 40 that parseSha1 asks for, so `pair` must be exactly two hex
  // digits.
  for (int i = 0; i < 20; ++i) hex += pair;
  return hex;
}

// Goes through parseSha1, so a fault there shows in each test that looks up or compares a hash.
// The check is EXPECT because a fatal ASSERT cannot stand in a function that returns a value.
Sha1 sha1Of(const char* pair) {
  Sha1 sha1{};
  EXPECT_TRUE(parseSha1(hashOf(pair), sha1));
  return sha1;
}

std::string software(const std::string& title, const std::string& dumps) {
  return "<software>\n\t<title>" + title +
         "</title>\n\t<system>MSX</system>\n\t<company>Konami</company>\n\t<year>1986</year>\n"
         "\t<country>JP</country>\n" +
         dumps + "</software>\n";
}

// One dump is one line, ended by its own line end, so in a row of dumps each moves the next down
// by one line. The tests on line numbers need this.
std::string romDump(const char* pair, const std::string& inside = "") {
  return "\t\t<dump><rom><hash>" + hashOf(pair) + "</hash>" + inside + "</rom></dump>\n";
}

// Keeps the order of the table and gives a title once for each of its dumps, so one comparison
// checks the sorting as well as which dumps were kept.
std::vector<std::string> titlesOf(const SoftwareDatabase& database) {
  std::vector<std::string> titles;
  for (const SoftwareEntry& entry : database.entries) titles.push_back(entry.title);
  return titles;
}

// The hash is written half in capitals and half in small letters and must equal the one made from
// "c3", so the case of the digits in the file does not matter.
TEST(SoftwareDatabase, EveryFactOfADumpIsRead) {
  SoftwareDatabase database = parseSoftwareDatabase(document(software(
      "Knightmare",
      "\t\t<dump><original value=\"true\">GoodMSX</original><megarom><type>Konami</type><hash>" +
          std::string("C3C3C3C3C3C3C3C3C3C3c3c3c3c3c3c3c3c3c3c3") +
          "</hash><remark>Crack of\n the original</remark></megarom></dump>\n")));
  EXPECT_EQ(database.problem, "");
  // ASSERT, since with an empty table the entries[0] below would read past the end.
  ASSERT_EQ(database.entries.size(), 1u);
  const SoftwareEntry& entry = database.entries[0];
  EXPECT_EQ(entry.sha1, sha1Of("c3"));
  EXPECT_EQ(entry.title, "Knightmare");
  EXPECT_EQ(entry.company, "Konami");
  EXPECT_EQ(entry.year, "1986");
  EXPECT_EQ(entry.country, "JP");
  EXPECT_EQ(entry.mapper, "Konami");
  // Only the ends of a text are trimmed: the line end and the blank inside the remark stay, and
  // softwareFacts makes one blank of them later.
  EXPECT_EQ(entry.remark, "Crack of\n the original");
  EXPECT_TRUE(entry.original);
  EXPECT_FALSE(entry.bad);
}

// The file has f0, 0f, 80 and the table must have 0f, 80, f0, hence Second, First, Second. Bytes
// compared as signed would put 80 and f0 before 0f and give First, Second, Second.
TEST(SoftwareDatabase, TheTableIsSortedBySha1AndFindsEachDump) {
  SoftwareDatabase database = parseSoftwareDatabase(
      document(software("Second", romDump("f0") + romDump("0f")) + software("First", romDump("80"))));
  EXPECT_EQ(database.problem, "");
  EXPECT_EQ(titlesOf(database), (std::vector<std::string>{"Second", "First", "Second"}));
  for (const char* pair : {"f0", "0f", "80"}) {
    const SoftwareEntry* found = findSoftware(database, sha1Of(pair));
    ASSERT_NE(found, nullptr) << pair;
    EXPECT_EQ(found->sha1, sha1Of(pair));
  }
  // The unknown hashes fall between two entries (81), before the first (00) and after the last
  // (ff). The last one matters most: a binary search ends there at the end of the table, which
  // must not be read as an entry.
  EXPECT_EQ(findSoftware(database, sha1Of("81")), nullptr);
  EXPECT_EQ(findSoftware(database, sha1Of("00")), nullptr);
  EXPECT_EQ(findSoftware(database, sha1Of("ff")), nullptr);
  EXPECT_EQ(findSoftware(SoftwareDatabase{}, sha1Of("80")), nullptr);
}

// Texts come as UTF-8 with entities and character references replaced and
// the blanks and line ends around them gone; a title after the dumps counts.
TEST(SoftwareDatabase, TextsAreUtf8WithoutTheBlanksAroundThem) {
  SoftwareDatabase database = parseSoftwareDatabase(document(
      "<software>\n" + romDump("11") +
      "<title>\n   Emilio Butrague\xC3\xB1o F&#250;tbol  </title><company>T&amp;ESOFT</company>"
      "<year><![CDATA[1988]]></year><country/></software>\n"));
  EXPECT_EQ(database.problem, "");
  ASSERT_EQ(database.entries.size(), 1u);
  // The reference &#250; is U+00FA, which is the two bytes C3 BA in UTF-8, while the letter
  // written directly as C3 B1 passes through unchanged.
  EXPECT_EQ(database.entries[0].title, "Emilio Butrague\xC3\xB1o F\xC3\xBAtbol");
  EXPECT_EQ(database.entries[0].company, "T&ESOFT");
  EXPECT_EQ(database.entries[0].year, "1988");
  EXPECT_EQ(database.entries[0].country, "");
  EXPECT_EQ(database.entries[0].mapper, "");
}

// A remark may stand in the <rom> or beside it in the <dump>, so each case fills the two places
// separately and both are tried through the same test.
struct RemarkCase {
  const char* name;
  std::string dumpInside;  // what the dump holds besides its <rom>
  std::string romInside;   // what the <rom> holds besides its hash
  std::string remark;
  bool original;
  bool bad;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const RemarkCase& c, std::ostream* os) { *os << c.name; }

class DumpMarks : public ::testing::TestWithParam<RemarkCase> {};
TEST_P(DumpMarks, RemarkOriginalAndBad) {
  const RemarkCase& c = GetParam();
  SoftwareDatabase database = parseSoftwareDatabase(document(software(
      "Title", "<dump>" + c.dumpInside + "<rom><hash>" + hashOf("42") + "</hash>" + c.romInside + "</rom></dump>\n")));
  EXPECT_EQ(database.problem, "");
  ASSERT_EQ(database.entries.size(), 1u);
  EXPECT_EQ(database.entries[0].remark, c.remark);
  EXPECT_EQ(database.entries[0].original, c.original);
  EXPECT_EQ(database.entries[0].bad, c.bad);
}
// Value "false" alone does not make a dump bad: "Translated" and the empty element stay good, and
// only the word "Bad" marks one. In a remark "[b" counts wherever it stands, as in "[h
// Prosoft][b2]", where it follows another bracket. Of several <text> elements the first is the
// remark.
INSTANTIATE_TEST_SUITE_P(
    Cases, DumpMarks,
    ::testing::Values(
        RemarkCase{"nothing", "", "", "", false, false},
        RemarkCase{"original", "<original value=\"true\">Author</original>", "", "", true, false},
        RemarkCase{"translated", "<original value=\"false\">Translated</original>", "<remark>English</remark>",
                   "English", false, false},
        RemarkCase{"bad by its mark", "<original value=\"false\">Bad</original>", "", "", false, true},
        RemarkCase{"not original, no word", "<original value=\"false\"/>", "", "", false, false},
        RemarkCase{"bad by its remark", "", "<remark>[h Prosoft][b2]</remark>", "[h Prosoft][b2]", false, true},
        RemarkCase{"remark in text", "", "<remark>\n  <text lang=\"en\">Crack</text>\n</remark>", "Crack", false,
                   false},
        RemarkCase{"first of two texts", "", "<remark><text lang=\"en\">English</text><text lang=\"es\">Ingl"
                                             "\xC3\xA9s</text></remark>",
                   "English", false, false},
        RemarkCase{"bad remark in text", "", "<remark><text>[b] Crashes</text></remark>", "[b] Crashes", false,
                   true},
        RemarkCase{"remark of the dump", "<remark>Beside the rom</remark>", "", "Beside the rom", false, false}));

// Holds the whole document and not just a body, because the damage may lie in the first lines or
// in the missing end, which document() would always supply.
struct DamagedCase {
  const char* name;
  std::string text;
  std::string problem;
  std::vector<std::string> titles;  // of the entries read, in SHA-1 order
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};
TEST_P(DamagedFile, GivesWhatCouldBeReadAndOneProblem) {
  const DamagedCase& c = GetParam();
  SoftwareDatabase database = parseSoftwareDatabase(c.text);
  EXPECT_EQ(database.problem, c.problem);
  EXPECT_EQ(titlesOf(database), c.titles);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamagedCase{"empty", "", "not well-formed XML at line 1 (no element found)", {}},
        DamagedCase{"not XML", "title,sha1\nKnightmare,1234\n", "not well-formed XML at line 1 (syntax error)", {}},
        DamagedCase{"other XML",
                    "<?xml version=\"1.0\"?>\n<html><software><title>A</title>" + romDump("11") +
                        "</software></html>\n",
                    "not a software database (its first element is <html>, not <softwaredb>)",
                    {}},
        DamagedCase{"broken off in a dump",
                    kHead + software("Whole", romDump("22")) + "<software><title>Cut</title>" + romDump("33") +
                        "<dump><rom><hash>4444",
                    "not well-formed XML at line 13 (no element found); the 2 dumps read before it are used",
                    {"Whole", "Cut"}},
        DamagedCase{"broken tags",
                    kHead + software("Before", romDump("22")) + "<software><title>Bad</tiitle></software>\n" +
                        software("After", romDump("33")) + "</softwaredb>\n",
                    "not well-formed XML at line 12 (mismatched tag); the 1 dump read before it is used",
                    {"Before"}},
        DamagedCase{"dump without a hash",
                    document(software("Two dumps", "\t\t<dump><rom><type>Normal</type></rom></dump>\n" +
                                                       romDump("55"))),
                    "line 10: a dump without a SHA-1, passed over",
                    {"Two dumps"}},
        DamagedCase{"hash that is no SHA-1",
                    document(software("Short", "\t\t<dump><rom><hash>1234abcd</hash></rom></dump>\n")),
                    "line 10: a dump whose SHA-1 is not 40 hex digits, passed over",
                    {}},
        DamagedCase{"repeated SHA-1",
                    document(software("First", romDump("66")) + software("Again", romDump("77") + romDump("66"))),
                    "line 19: SHA-1 " + hashOf("66") + " again (first on line 10), passed over",
                    {"First", "Again"}},
        DamagedCase{"several problems",
                    document(software("Odd", romDump("66") + "<dump><rom/></dump>" + romDump("66") +
                                                 "<dump><megarom><hash>zz</hash></megarom></dump>")),
                    "line 11: a dump without a SHA-1, passed over (and 2 more problems)",
                    {"Odd"}}));

TEST(SoftwareDatabase, AFileIsReadWhole) {
  TempDir dir;
  // The dump comes first and the 3 MiB of filler after the closing tag, where XML still allows a
  // comment.
  std::string text = document(software("Knightmare", romDump("c3")));
  // Larger than any one read of the system, so every piece must arrive.
  text += "<!--" + std::string(3 << 20, 'x') + "-->\n";
  dir.write("softwaredb.xml", text);
  SoftwareDatabase database = readSoftwareDatabase(dir.at("softwaredb.xml"));
  EXPECT_EQ(database.path, dir.at("softwaredb.xml"));
  // This is the check that the tail arrived: a read that stopped short would leave the comment
  // without its "-->", which is not well-formed, although the dump itself would be found.
  EXPECT_EQ(database.problem, "");
  EXPECT_EQ(titlesOf(database), std::vector<std::string>{"Knightmare"});
}

// The words are fixed only for the missing file. For a folder the test asks just for some reason
// and no entries, so it does not depend on which step refuses it: opening, length or reading.
TEST(SoftwareDatabase, AFileThatCannotBeReadGivesTheSystemsReason) {
  TempDir dir;
  dir.makeFolder("folder.xml");
  EXPECT_EQ(readSoftwareDatabase(dir.at("missing.xml")).problem, "No such file or directory");
  SoftwareDatabase folder = readSoftwareDatabase(dir.at("folder.xml"));
  EXPECT_NE(folder.problem, "");
  EXPECT_TRUE(folder.entries.empty());
}

struct HexCase {
  std::string hex;
  bool valid;
};
// One valid text of 40 digits, then 39 digits, 41 digits, a "g" in the last place and a blank in
// the first. The last two have the right length, so the digits themselves must be checked up to
// both ends.
TEST(Sha1Text, FortyHexDigitsOfEitherCase) {
  for (const HexCase& c : {HexCase{"0123456789abcdefABCDEF0123456789abcdef01", true},
                           HexCase{"0123456789abcdefABCDEF0123456789abcdef0", false},
                           HexCase{"0123456789abcdefABCDEF0123456789abcdef012", false},
                           HexCase{"0123456789abcdefABCDEF0123456789abcdef0g", false},
                           HexCase{" 123456789abcdefABCDEF0123456789abcdef01", false}}) {
    Sha1 sha1{};
    EXPECT_EQ(parseSha1(c.hex, sha1), c.valid) << c.hex;
    // The bytes are looked at only after a success. sha1Hex writes small letters, so the capitals
    // of the input are lowered before the comparison.
    if (c.valid) {
      std::string lower = c.hex;
      // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
      // hence the cast.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(sha1Hex(sha1), lower);
    }
  }
}

}  // namespace
}  // namespace kartuvo

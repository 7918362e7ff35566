// What a record without a line learns from know/: the SHA-1 of the file
// under its target file name, only when that file holds its signature, and
// nothing once it has a line; -ADD and -RENAME ask it only of the records
// whose signature an image of inbox/ has.
#include "filed_image_learning.h"

#include <gtest/gtest.h>

#include <string>

#include "image_signature.h"
#include "name_rules.h"
#include "support/e2e.h"

namespace kartuvo {
namespace {

using kartuvo::testing::InTempFolder;

constexpr Site kSite{0x7F01, 0x0001};
constexpr ImageSignatureSites kSites{kSite, kSite, kSite};

std::string imageBytes(unsigned seed) {
  std::string image(9000, '\0');
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 131 + seed * 7) >> 3);
  return image;
}

DatabaseRecord recordOf(const std::string& image, const char* name) {
  DatabaseRecord record;
  record.signature = signatureOfHead(reinterpret_cast<const std::uint8_t*>(image.data()));
  record.name = toNameField(name);
  return record;
}

TEST(LearnFiledImage, OnlyTheRecordsOwnSignatureIsLearnedAndOnlyOnce) {
  const std::string mine = imageBytes(1), other = imageBytes(2);
  const DatabaseRecord record = recordOf(mine, "Super_Game~Demo~");
  const struct {
    const char* what;
    const std::string* filed;  // know/Super_Game~Demo~.rom; nullptr: none
    bool folder;               // a folder in its place
    bool hasLine;              // the record has a line already
    bool learns;
  } cases[] = {
      {"no file", nullptr, false, false, false},
      {"the record's image", &mine, false, false, true},
      {"an image of another signature", &other, false, false, false},
      {"a line already", &mine, false, true, false},
      {"a folder in the file's place", nullptr, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InTempFolder here;
    here.dir.makeFolder("system");
    here.dir.makeFolder("know");
    if (c.filed) here.dir.write("know/Super_Game~Demo~.rom", *c.filed);
    if (c.folder) here.dir.makeFolder("know/Super_Game~Demo~.rom");
    Console screen;
    HashFile hashes{screen};
    const HashLine old{platform::hashBytes("old", 3), record.signature, record.name};
    if (c.hasLine) (void)appendHashLine(hashes, old);
    EXPECT_EQ(filedImagePath(record.name), "know/Super_Game~Demo~.rom");
    EXPECT_EQ(learnFiledImage(hashes, record, kSites), c.learns);
    closeHashFile(hashes);
    const HashLine* line = findHashLine(hashes.table, record.signature, record.name);
    std::string expected;
    if (c.hasLine) {
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->hash, old.hash);
      expected = formatHashLine(old);
    } else if (c.learns) {
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->hash, platform::hashBytes(mine.data(), mine.size()));
      expected = formatHashLine(*line);
    } else {
      EXPECT_EQ(line, nullptr);
    }
    EXPECT_EQ(here.dir.read("system/hashes.txt"), expected);
  }
}

// Of the records of the inbox's signatures, in file order: each without a
// line learns from its own file when it holds the signature, once though
// the signature comes twice; a twin finds its first's line; a record of
// another signature is not looked at, though its file is there.
TEST(LearnFiledImages, OnlyTheInboxSignaturesRecordsLearn) {
  const std::string a = imageBytes(1), b = imageBytes(2);
  InTempFolder here;
  here.dir.makeFolder("system");
  here.dir.makeFolder("know");
  here.dir.write("know/Game_A.rom", a);
  here.dir.write("know/Game_B.rom", b);
  here.dir.write("know/Held.rom", a);
  here.dir.write("know/Other.rom", b);
  const DatabaseRecord gameA = recordOf(a, "Game_A"), gameB = recordOf(b, "Game_B"), held = recordOf(a, "Held"),
                       none = recordOf(a, "No_File"), other = recordOf(a, "Other");
  RomCatalogue catalogue;
  for (const DatabaseRecord& record : {held, gameB, none, gameA, other, gameA}) addToCatalogue(catalogue, record);
  Console screen;
  HashFile hashes{screen};
  const HashLine heldLine{platform::hashBytes("old", 3), held.signature, held.name};
  (void)appendHashLine(hashes, heldLine);
  learnFiledImages(catalogue, hashes, {gameA.signature, gameA.signature});
  closeHashFile(hashes);
  const HashLine learned{platform::hashBytes(a.data(), a.size()), gameA.signature, gameA.name};
  EXPECT_EQ(here.dir.read("system/hashes.txt"), formatHashLine(heldLine) + formatHashLine(learned));
  EXPECT_EQ(findHashLine(hashes.table, gameB.signature, gameB.name), nullptr);
  EXPECT_EQ(findHashLine(hashes.table, none.signature, none.name), nullptr);
  EXPECT_EQ(findHashLine(hashes.table, other.signature, other.name), nullptr);
}

}  // namespace
}  // namespace kartuvo

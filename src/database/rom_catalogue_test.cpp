// The in-memory catalogue: the signature index must give the record a walk
// from record 1 would stop at, and the name index must agree with sameName.
#include "rom_catalogue.h"

#include <gtest/gtest.h>

#include "name_rules.h"

namespace kartuvo {
namespace {

SignatureBytes signatureOf(unsigned char fill, unsigned char last) {
  SignatureBytes signature;
  signature.fill(fill);
  signature[63] = last;
  return signature;
}

DatabaseRecord record(const SignatureBytes& signature, const char* name) {
  return DatabaseRecord{signature, toNameField(name)};
}

TEST(RomCatalogue, TheFirstRecordOfASignatureWins) {
  RomCatalogue catalogue;
  addToCatalogue(catalogue, record(signatureOf(1, 1), "First"));
  addToCatalogue(catalogue, record(signatureOf(2, 2), "Other"));
  addToCatalogue(catalogue, record(signatureOf(1, 1), "Second"));
  EXPECT_EQ(findSignature(catalogue, signatureOf(1, 1)), 1u);
  EXPECT_EQ(findSignature(catalogue, signatureOf(2, 2)), 2u);
  EXPECT_EQ(catalogue.count, 3u);
  EXPECT_EQ(trimNameField(recordAt(catalogue, 3).name), "Second");
}

TEST(RomCatalogue, EverySignatureByteCounts) {
  RomCatalogue catalogue;
  addToCatalogue(catalogue, record(signatureOf(0, 0), "Zeros"));
  EXPECT_EQ(findSignature(catalogue, signatureOf(0, 1)), 0u);  // differs in byte 64 only
  SignatureBytes firstByte = signatureOf(0, 0);
  firstByte[0] = 0x80;
  EXPECT_EQ(findSignature(catalogue, firstByte), 0u);
  EXPECT_EQ(findSignature(catalogue, signatureOf(0, 0)), 1u);
  EXPECT_EQ(findSignature(RomCatalogue{}, signatureOf(0, 0)), 0u);
}

TEST(RomCatalogue, TheNameIndexAgreesWithSameName) {
  RomCatalogue catalogue;
  addToCatalogue(catalogue, record(signatureOf(1, 1), "alpha"));
  addToCatalogue(catalogue, record(signatureOf(2, 2), "Game_1"));
  addToCatalogue(catalogue, record(signatureOf(3, 3), "A\xA4o"));
  ForbiddenCharacterTable table;
  fillForbiddenCharacterTable(table);
  struct Case {
    const char* name;
    bool held;
  } cases[] = {
      {"ALPHA", true},     {"Alpha", true},  {"Alpha_", false}, {"alph", false},
      {"GAME_1", true},    {"A\xA4O", true}, {"A\xA5o", false},  // only a-z fold
      {"alpha ", true},                                            // the field is blank-filled
  };
  for (const Case& c : cases) {
    NameField field = toNameField(c.name);
    bool bySameName = false;
    for (std::uint32_t n = 1; n <= catalogue.count; ++n)
      bySameName = bySameName || sameName(recordAt(catalogue, n).name, field);
    EXPECT_EQ(bySameName, c.held) << c.name;
    EXPECT_EQ(holdsSameName(catalogue, field), c.held) << c.name;
  }
  // A typed "Game 1" is cleaned before the test and so is refused.
  EXPECT_TRUE(holdsSameName(catalogue, toNameField(cleanTypedName(table, "Game 1"))));
}

}  // namespace
}  // namespace kartuvo

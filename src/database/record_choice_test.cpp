// Which record an image is: the records of its signature in file order, the
// SHA-1 each one's line holds, and the rules in their order (holds it, first
// without a line, variant of the first, unknown).
#include "record_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "name_rules.h"

namespace kartuvo {
namespace {

SignatureBytes signature(unsigned char fill) {
  SignatureBytes bytes;
  bytes.fill(fill);
  return bytes;
}

platform::ImageHash hashOf(unsigned char n) {
  platform::ImageHash hash;
  hash.sha1.fill(n);
  hash.size = n;
  return hash;
}

struct Rec {
  unsigned char signature;
  const char* name;
  unsigned char line;  // the SHA-1 its line holds, 0 for none
};

TEST(RecordChoice, RulesInTheirOrder) {
  const struct {
    const char* what;
    std::vector<Rec> records;
    unsigned char imageSignature, imageHash;
    ImageOwner owner;
    std::uint32_t record;
  } cases[] = {
      {"no record of the signature", {{1, "A", 0}}, 2, 9, ImageOwner::Unknown, 0},
      {"the first without a line learns", {{1, "A", 0}, {1, "B", 0}}, 1, 9, ImageOwner::Learning, 1},
      {"a line holds the SHA-1", {{1, "A", 9}}, 1, 9, ImageOwner::Record, 1},
      {"every line holds another: a variant of the first", {{1, "A", 7}, {1, "B", 8}}, 1, 9, ImageOwner::Variant, 1},
      {"the next without a line learns", {{1, "A", 7}, {1, "B", 0}}, 1, 9, ImageOwner::Learning, 2},
      {"a later record's line", {{1, "A", 7}, {2, "X", 0}, {1, "B", 9}}, 1, 9, ImageOwner::Record, 3},
      {"a line before a record without one", {{1, "A", 0}, {1, "B", 9}}, 1, 9, ImageOwner::Record, 2},
      // The second record of one signature and name field holds the first's
      // line and can learn none of its own.
      {"a twin neither holds nor learns", {{1, "A", 7}, {1, "A", 0}}, 1, 9, ImageOwner::Variant, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RomCatalogue catalogue;
    HashTable table;
    for (const Rec& r : c.records) {
      DatabaseRecord record{signature(r.signature), toNameField(r.name)};
      addToCatalogue(catalogue, record);
      if (r.line != 0) putHashLine(table, lineFor(record, hashOf(r.line)));
    }
    ImageIdentity image{signature(c.imageSignature), hashOf(c.imageHash)};
    RecordChoice choice = chooseRecord(catalogue, table, image);
    EXPECT_EQ(choice.owner, c.owner);
    EXPECT_EQ(choice.record, c.record);
  }
}

TEST(RecordChoice, ARecordsLineIsItsFirstTwinsOnly) {
  RomCatalogue catalogue;
  HashTable table;
  DatabaseRecord a{signature(1), toNameField("A")};
  addToCatalogue(catalogue, a);
  addToCatalogue(catalogue, DatabaseRecord{signature(2), toNameField("A")});
  addToCatalogue(catalogue, a);
  putHashLine(table, lineFor(a, hashOf(5)));
  EXPECT_NE(lineOfRecord(catalogue, table, 1), nullptr);
  EXPECT_EQ(lineOfRecord(catalogue, table, 2), nullptr);
  EXPECT_EQ(lineOfRecord(catalogue, table, 3), nullptr);
  EXPECT_TRUE(isTwin(catalogue, 3));
  EXPECT_FALSE(isTwin(catalogue, 2));
  EXPECT_EQ(nextWithSignature(catalogue, 1), 3u);
  EXPECT_EQ(nextWithSignature(catalogue, 3), 0u);
}

}  // namespace
}  // namespace kartuvo

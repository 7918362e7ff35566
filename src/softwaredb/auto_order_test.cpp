// The order in which -AUTO names a run's images.
#include "auto_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace kartuvo {
namespace {

// Sets just the three fields autoNamingOrder reads; the rest keep their defaults.
SoftwareEntry entry(bool original, const char* remark, bool bad = false) {
  SoftwareEntry made;
  made.original = original;
  made.remark = remark;
  made.bad = bad;
  return made;
}

TEST(AutoNamingOrder, OriginalsThenNoRemarkThenTheRestBadAndUnknownLeftOut) {
  const SoftwareEntry translated = entry(false, "Translated");
  const SoftwareEntry plain = entry(false, "");
  const SoftwareEntry originalWithRemark = entry(true, "SD-291C");
  const SoftwareEntry bad = entry(false, "", true);
  const SoftwareEntry original = entry(true, "");
  const SoftwareEntry badRemark = entry(false, "[b]", true);
  const SoftwareEntry plainAgain = entry(false, "");
  const SoftwareEntry crack = entry(false, "Crack");
  std::vector<const SoftwareEntry*> images = {&translated, &plain, nullptr,   &originalWithRemark,
                                              &bad,        &original, &badRemark, &plainAgain, &crack};
  // The first pass finds the originals at 3 and 5, the second the dumps without a remark at 1 and
  // 7, the third 0 and 8. Position 2 is null, and 4 and 6 are bad.
  EXPECT_EQ(autoNamingOrder(images), (std::vector<std::size_t>{3, 5, 1, 7, 0, 8}));
}

// The bad entry here is also marked original, so this shows that bad outweighs original.
TEST(AutoNamingOrder, NothingToName) {
  const SoftwareEntry bad = entry(true, "[b]", true);
  EXPECT_TRUE(autoNamingOrder({}).empty());
  EXPECT_TRUE(autoNamingOrder({nullptr, &bad}).empty());
}

}  // namespace
}  // namespace kartuvo

// The index of record numbers against a plain model: after any mix of
// additions, removals and growth, a look-up finds exactly the records whose
// key matches, also when probes wrap around the end of the table and keys
// collide.
#include "record_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace kartuvo {
namespace {

TEST(RecordIndex, LookUpsAgreeWithAModelThroughAdditionsRemovalsAndGrowth) {
  // Few distinct keys and hashes that crowd the last slots, so that probes
  // are long and wrap around.
  for (std::uint64_t hashSpread : {std::uint64_t{0}, std::uint64_t{1} << 60, ~std::uint64_t{0} / 7}) {
    SCOPED_TRACE(hashSpread);
    std::map<std::uint32_t, int> keyOf;  // record number -> key
    auto hashOfKey = [&](int key) { return ~std::uint64_t{0} - static_cast<std::uint64_t>(key % 5) * hashSpread; };
    auto hashOf = [&](std::uint32_t n) { return static_cast<std::size_t>(hashOfKey(keyOf.at(n))); };
    RecordIndex index;
    prepareIndex(index, 4);  // grows on the way
    std::mt19937 random(7);
    std::uint32_t next = 1;
    for (int step = 0; step < 3000; ++step) {
      if (keyOf.empty() || random() % 3 != 0) {
        std::uint32_t n = next++;
        keyOf[n] = static_cast<int>(random() % 23);
        addRecord(index, n, hashOf);
      } else {
        auto victim = keyOf.begin();
        std::advance(victim, random() % keyOf.size());
        std::uint32_t n = victim->first;
        removeRecord(index, n, hashOf(n), hashOf);
        keyOf.erase(victim);
      }
      ASSERT_EQ(index.used, keyOf.size());
      ASSERT_LE(index.used * 4, index.slots.size() * 3);
      if (step % 50 != 0) continue;
      for (int key = 0; key < 23; ++key) {
        std::set<std::uint32_t> expected, found;
        for (const auto& [n, k] : keyOf)
          if (k == key) expected.insert(n);
        // Every match, by asking for each one not yet seen.
        for (;;) {
          std::uint32_t n = findRecord(index, static_cast<std::size_t>(hashOfKey(key)), [&](std::uint32_t m) {
            return keyOf.at(m) == key && found.count(m) == 0;
          });
          if (n == 0) break;
          found.insert(n);
        }
        ASSERT_EQ(found, expected) << "key " << key << " at step " << step;
      }
    }
  }
}

TEST(RecordIndex, AnEmptyIndexFindsNothing) {
  RecordIndex index;
  EXPECT_EQ(findRecord(index, 12345, [](std::uint32_t) { return true; }), 0u);
  removeRecord(index, 1, 12345, [](std::uint32_t) { return std::size_t{0}; });
  EXPECT_EQ(index.used, 0u);
}

}  // namespace
}  // namespace kartuvo

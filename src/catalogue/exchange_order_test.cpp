// The fast order against the exchange sort itself, run step by step.
#include "exchange_order.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

namespace kartuvo {
namespace {

// The sort as the database sort does it, on (key, original position) pairs.
std::vector<std::uint32_t> exchangeSortByHand(const std::vector<std::string>& keys) {
  std::vector<std::pair<std::string, std::uint32_t>> records;
  for (std::uint32_t k = 0; k < keys.size(); ++k) records.emplace_back(keys[k], k);
  for (std::size_t i = 0; i < records.size(); ++i)
    for (std::size_t j = i; j < records.size(); ++j)
      if (records[i].first > records[j].first) std::swap(records[i], records[j]);
  std::vector<std::uint32_t> order;
  for (const auto& record : records) order.push_back(record.second);
  return order;
}

TEST(ExchangeOrder, KnownCases) {
  struct Case {
    std::vector<std::string> keys;
    std::vector<std::uint32_t> order;
  };
  const Case cases[] = {
      {{}, {}},
      {{"A"}, {0}},
      {{"C", "B", "A"}, {2, 1, 0}},
      {{"B", "B", "A"}, {2, 1, 0}},  // B1, B2, A ends as A, B2, B1
      {{"A", "A", "A"}, {0, 1, 2}},  // equal keys are never exchanged
      {{"abc", "XYZ"}, {1, 0}},
      {{"ABC_2", "ABC"}, {1, 0}},
      {{"ABC_2", "ABCD"}, {1, 0}},
      {{"\xA4", "z", "~"}, {1, 2, 0}},  // bytes compare unsigned
      {{"", "A", ""}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchangeSortOrder(c.keys), c.order);
    EXPECT_EQ(exchangeSortByHand(c.keys), c.order);
  }
}

// Many small lists over few keys, so that equal keys and long chains are
// common; every one must give exactly the order of the sort run by hand.
TEST(ExchangeOrder, MatchesTheSortOnRandomListsWithManyEqualKeys) {
  std::mt19937 random(20001211);
  for (int round = 0; round < 20000; ++round) {
    std::size_t size = random() % 14;
    int distinct = 1 + static_cast<int>(random() % 5);
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < size; ++k) keys.push_back(std::string(1, static_cast<char>('A' + random() % distinct)));
    ASSERT_EQ(exchangeSortOrder(keys), exchangeSortByHand(keys)) << "round " << round;
  }
}

TEST(ExchangeOrder, MatchesTheSortOnLongerLists) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::size_t size = 50 + random() % 400;
    int distinct = 1 + static_cast<int>(random() % 30);
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < size; ++k) {
      int value = static_cast<int>(random() % distinct);
      // Keys of different lengths, some the beginning of others.
      keys.push_back(std::string(1 + value % 3, static_cast<char>('a' + value / 3)));
    }
    ASSERT_EQ(exchangeSortOrder(keys), exchangeSortByHand(keys)) << "round " << round;
  }
}

TEST(ExchangeOrder, ReversedListWithPairs) {
  // Falling keys, each twice: every pass walks a long chain.
  std::vector<std::string> keys;
  for (int value = 300; value > 0; --value) {
    keys.push_back("K" + std::to_string(1000 + value));
    keys.push_back("K" + std::to_string(1000 + value));
  }
  EXPECT_EQ(exchangeSortOrder(keys), exchangeSortByHand(keys));
}

}  // namespace
}  // namespace kartuvo

// The order the database sort leaves its records in, computed without
// running the sort. The sort is the plain exchange sort
//
//   for i = 1 to n: for j = i to n: if key(i) > key(j) then swap i, j
//
// which is not stable, so for records of equal keys the order it leaves
// matters and is reproduced exactly here in O(n log n).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kartuvo {

// keys[k] is the key of the record at position k (0-based). The result says,
// for each position of the sorted list, which original position the record
// there came from. Keys compare byte by byte as unsigned values, a key that
// is the beginning of another being the smaller.
std::vector<std::uint32_t> exchangeSortOrder(const std::vector<std::string>& keys);

// The same for n records whose keys are not copied out: keyOf(k) gives the
// key of the record at position k as a std::string_view.
template <class KeyOf>
std::vector<std::uint32_t> exchangeSortOrder(std::uint32_t n, KeyOf keyOf);

// The order of the records of equal keys, given `order` sorted by key (ties
// in position order) and a mark at each place where a new key begins.
void settleEqualKeys(std::vector<std::uint32_t>& order, const std::vector<bool>& keyStarts);

template <class KeyOf>
std::vector<std::uint32_t> exchangeSortOrder(std::uint32_t n, KeyOf keyOf) {
  std::vector<std::uint32_t> order(n);
  for (std::uint32_t k = 0; k < n; ++k) order[k] = k;
  // std::string_view compares through char_traits<char>, which orders bytes
  // as unsigned char; a prefix is the smaller.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    int c = std::string_view(keyOf(a)).compare(std::string_view(keyOf(b)));
    return c < 0 || (c == 0 && a < b);
  });
  std::vector<bool> keyStarts(n, true);
  bool anyEqual = false;
  for (std::uint32_t k = 1; k < n; ++k) {
    if (std::string_view(keyOf(order[k - 1])) != std::string_view(keyOf(order[k]))) continue;
    keyStarts[k] = false;
    anyEqual = true;
  }
  // With all keys distinct every correct sort gives the same order.
  if (anyEqual) settleEqualKeys(order, keyStarts);
  return order;
}

}  // namespace kartuvo

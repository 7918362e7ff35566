// The order the database sort leaves its records in, computed without
// running the sort. The sort is the plain exchange sort
//
//   for i = 1 to n: for j = i to n: if key(i) > key(j) then swap i, j
//
// which is not stable, so for records of equal keys the order it leaves
// matters and is reproduced exactly here in O(n log n).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kartuvo {

// keys[k] is the key of the record at position k (0-based). The result says,
// for each position of the sorted list, which original position the record
// there came from. Keys compare byte by byte as unsigned values, a key that
// is the beginning of another being the smaller.
std::vector<std::uint32_t> exchangeSortOrder(const std::vector<std::string>& keys);

}  // namespace kartuvo

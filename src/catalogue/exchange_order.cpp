#include "exchange_order.h"

#include <algorithm>
#include <numeric>

// How the exchange sort treats records of equal keys.
//
// Pass i holds record i and walks j = i+1 .. n; whenever record j is strictly
// smaller than the held one they change places. So the held record is always
// the running minimum: the pass visits the chain of records that are each
// smaller than every record before them (from i on), every record of that
// chain moves to the place of the next one, and the last one, the first copy
// of the smallest key, goes to position i.
//
// Take one key v and its records V1 .. Vm, in file order, and call the records
// with smaller keys S. Records with greater keys never decide anything for V:
//  - once every S record is settled, a pass only takes the first V record to
//    position i, so the V records are settled in the order they stand in then;
//  - before that, a pass reaches the V records only when its first record of
//    key <= v is a V record. That record then moves to the place of the first
//    S record after it, jumping over the V records in between, and one S
//    record is settled. A pass whose first record of key <= v is an S record
//    moves no V record.
// Written as a sequence over S and V only, each pass removes one S: one at the
// front does nothing; otherwise the leading run of V records turns by one
// (its first record goes to its end, into the place of the S record after
// it), and the run then takes in the V records that follow. So, with g(t) the
// number of S records between Vt and Vt+1 (after Vm for the last one):
//
//   run = empty; for t = 1 to m: append Vt to run; turn run left by g(t)
//
// gives the final order of the V records. The S records before V1 only leave.
// The run is played backwards below, which finds each record's place in the
// final run with a tree of free places in O(log m).

namespace kartuvo {

namespace {

// Counts over places 0 .. size-1 (a Fenwick tree).
struct CountTree {
  std::vector<std::uint32_t> tree;  // 1-based

  explicit CountTree(std::size_t size, bool allCounted = false) : tree(size + 1, 0) {
    if (allCounted)
      for (std::size_t p = 1; p <= size; ++p) tree[p] = static_cast<std::uint32_t>(p & (~p + 1));
  }
  void add(std::uint32_t place, bool counted) {
    for (std::size_t p = place + 1; p < tree.size(); p += p & (~p + 1)) {
      if (counted) ++tree[p];
      else --tree[p];
    }
  }
  // How many counted places lie below `end`.
  std::uint32_t countBelow(std::uint32_t end) const {
    std::uint32_t sum = 0;
    for (std::size_t p = end; p > 0; p -= p & (~p + 1)) sum += tree[p];
    return sum;
  }
  // The place of the counted place with `rank` counted places below it.
  std::uint32_t select(std::uint32_t rank) const {
    std::size_t place = 0;
    std::uint32_t wanted = rank + 1;
    std::size_t step = 1;
    while (step * 2 < tree.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (place + step < tree.size() && tree[place + step] < wanted) {
        place += step;
        wanted -= tree[place];
      }
    }
    return static_cast<std::uint32_t>(place);
  }
};

// `members` are the original positions of the records of one key, in file
// order; `smaller` counts the positions of the records of smaller keys. On
// return `members` is in the order the sort leaves them.
void orderEqualKeys(std::uint32_t* members, std::uint32_t m, const CountTree& smaller,
                    std::uint32_t smallerTotal) {
  std::vector<std::uint32_t> turn(m);
  for (std::uint32_t t = 0; t < m; ++t) {
    std::uint32_t from = smaller.countBelow(members[t] + 1);
    std::uint32_t to = t + 1 < m ? smaller.countBelow(members[t + 1]) : smallerTotal;
    turn[t] = to - from;
  }
  // Backwards: the run of `size` records, before its last turn, read from
  // the free place of rank `start` on (cyclically), has the newest record last.
  std::vector<std::uint32_t> placed(m);
  CountTree freePlaces(m, true);
  std::uint32_t start = 0;
  for (std::uint32_t size = m; size >= 1; --size) {
    std::uint32_t shift = turn[size - 1] % size;
    std::uint32_t rank = (start + size - 1 - shift) % size;
    std::uint32_t place = freePlaces.select(rank);
    placed[place] = members[size - 1];
    freePlaces.add(place, false);
    // The shorter run starts right after the removed record, cyclically.
    start = rank == size - 1 ? 0 : rank;
  }
  std::copy(placed.begin(), placed.end(), members);
}

}  // namespace

std::vector<std::uint32_t> exchangeSortOrder(const std::vector<std::string>& keys) {
  return exchangeSortOrder(static_cast<std::uint32_t>(keys.size()),
                           [&](std::uint32_t k) { return std::string_view(keys[k]); });
}

void settleEqualKeys(std::vector<std::uint32_t>& order, const std::vector<bool>& keyStarts) {
  const auto n = static_cast<std::uint32_t>(order.size());
  CountTree smaller(n);
  std::uint32_t smallerTotal = 0;
  for (std::uint32_t first = 0; first < n;) {
    std::uint32_t end = first + 1;
    while (end < n && !keyStarts[end]) ++end;
    std::uint32_t m = end - first;
    if (m > 1) orderEqualKeys(order.data() + first, m, smaller, smallerTotal);
    for (std::uint32_t k = first; k < end; ++k) smaller.add(order[k], true);
    smallerTotal += m;
    first = end;
  }
}

}  // namespace kartuvo

// An index of record numbers by a key each record has (its signature, its
// same-name key), without a copy of the keys: a hash table of 4-byte record
// numbers that asks the caller for a record's key whenever it compares, so a
// catalogue of a million records needs 6 MiB per index, not a copy of every
// name or signature. Open addressing with linear probing, at most 3/4 full;
// record numbers count from 1 and 0 marks a free slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kartuvo {

struct RecordIndex {
  std::vector<std::uint32_t> slots;
  std::size_t used = 0;
};

// An empty index with room for `records` records before it has to grow.
void prepareIndex(RecordIndex& index, std::size_t records);

// The slot a hash starts its probe at.
inline std::size_t homeSlot(const RecordIndex& index, std::size_t hash) {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(hash) * index.slots.size()) >> 64);
}

// The first record met along the probe of `hash` for which matches(n) holds,
// 0 when none does.
template <class Matches>
std::uint32_t findRecord(const RecordIndex& index, std::size_t hash, Matches matches) {
  if (index.slots.empty()) return 0;
  for (std::size_t i = homeSlot(index, hash);; i = i + 1 == index.slots.size() ? 0 : i + 1) {
    std::uint32_t n = index.slots[i];
    if (n == 0) return 0;
    if (matches(n)) return n;
  }
}

// Puts record n in; hashOf(m) gives the hash of any record's key, for the
// records moved when the index grows.
template <class HashOf>
void addRecord(RecordIndex& index, std::uint32_t n, HashOf hashOf) {
  if ((index.used + 1) * 4 > index.slots.size() * 3) {
    std::vector<std::uint32_t> old;
    old.swap(index.slots);
    index.slots.assign(old.size() * 2 + 16, 0);
    for (std::uint32_t m : old) {
      if (m == 0) continue;
      std::size_t i = homeSlot(index, hashOf(m));
      while (index.slots[i] != 0) i = i + 1 == index.slots.size() ? 0 : i + 1;
      index.slots[i] = m;
    }
  }
  std::size_t i = homeSlot(index, hashOf(n));
  while (index.slots[i] != 0) i = i + 1 == index.slots.size() ? 0 : i + 1;
  index.slots[i] = n;
  ++index.used;
}

// Takes record n out, its key hashing to `hash`; the records after it in
// the probe are moved back so that every probe still finds them.
template <class HashOf>
void removeRecord(RecordIndex& index, std::uint32_t n, std::size_t hash, HashOf hashOf) {
  if (index.slots.empty()) return;
  const std::size_t size = index.slots.size();
  std::size_t hole = homeSlot(index, hash);
  while (index.slots[hole] != n) {
    if (index.slots[hole] == 0) return;
    hole = hole + 1 == size ? 0 : hole + 1;
  }
  index.slots[hole] = 0;
  --index.used;
  for (std::size_t i = hole + 1 == size ? 0 : hole + 1; index.slots[i] != 0; i = i + 1 == size ? 0 : i + 1) {
    std::size_t home = homeSlot(index, hashOf(index.slots[i]));
    // The record at i may fill the hole when its home is not in (hole, i].
    bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      index.slots[hole] = index.slots[i];
      index.slots[i] = 0;
      hole = i;
    }
  }
}

}  // namespace kartuvo

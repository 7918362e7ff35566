// The database in memory for one INBOX command: every whole record of
// system/msx.dat in file order, with two indexes over them. The signature
// index gives the lowest record number of each signature, which is the record
// a walk from record 1 would stop at; the name index holds every name field
// upper-cased (a-z only), which is what the same-name test compares.
//
// Records are only ever appended, to the file and to the catalogue at once,
// so the catalogue always holds what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rom_database.h"

namespace kartuvo {

struct SignatureHash {
  std::size_t operator()(const SignatureBytes& signature) const;
};

struct RomCatalogue {
  std::vector<DatabaseRecord> records;  // record n is records[n - 1]
  std::unordered_map<SignatureBytes, std::uint32_t, SignatureHash> firstWithSignature;  // -> n
  std::unordered_set<std::string> upperCasedNames;  // 48 bytes each
};

// Reads the whole database once (an existing file, opened for reading only).
void loadCatalogue(RomCatalogue& catalogue);
// Puts a record read from or written to the file into the indexes; the
// signature index keeps the record that came first.
void addToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record);
// Record number of the first record with the signature, 0 when none has it.
[[nodiscard]] std::uint32_t findSignature(const RomCatalogue& catalogue, const SignatureBytes& signature);
// True when a record's name is the same name as `field` (sameName).
[[nodiscard]] bool holdsSameName(const RomCatalogue& catalogue, const NameField& field);
// Appends the record to system/msx.dat and then to the catalogue.
void appendToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record);

}  // namespace kartuvo

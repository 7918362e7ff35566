// The database in memory for one INBOX command: every whole record of
// system/msx.dat in file order, the bytes as the file holds them, with two
// indexes of record numbers over them (record_index.h). The signature index
// gives the lowest record number of each signature, which is the record a
// walk from record 1 would stop at; the name index finds a record whose name
// field is the same name (a-z upper-cased, all 48 bytes), which is what the
// same-name test compares. Neither holds a copy of a name or a signature.
//
// Records are only ever appended, to the file and to the catalogue at once,
// so the catalogue always holds what the file holds. The file stays open for
// appending from the first record added to the end of the command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "record_index.h"
#include "rom_database.h"

namespace kartuvo {

struct RomCatalogue {
  std::vector<unsigned char> loaded;  // the records read at the start, 112 bytes each
  std::vector<unsigned char> added;   // the records added since, 112 bytes each
  std::uint32_t loadedCount = 0;
  std::uint32_t count = 0;            // loadedCount + the records added
  bool withNames = true;              // the name index is kept
  RecordIndex signatures;
  RecordIndex names;
  // Records whose signature an earlier record has already, which only
  // variants and catalogues from elsewhere make: each record's next one with
  // the same signature, and the last one of each first record's chain.
  std::unordered_map<std::uint32_t, std::uint32_t> nextSameSignature;
  std::unordered_map<std::uint32_t, std::uint32_t> lastSameSignature;
  RomDatabase appending;              // open once a record has been added
  // A dry run: records are added to the catalogue alone, never to the file,
  // and a missing file is an empty catalogue (the run would have made it).
  bool writesNothing = false;
};

// Reads the whole database once (an existing file, opened for reading only).
// Without names, the same-name index is not made (a command that adds no
// record needs only the signatures).
void loadCatalogue(RomCatalogue& catalogue, bool withNames = true);
// Puts a record read from or written to the file into the catalogue and its
// indexes; the signature index keeps the record that came first.
void addToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record);
// The 112 bytes of record n (1 to count).
const unsigned char* recordBytes(const RomCatalogue& catalogue, std::uint32_t n);
DatabaseRecord recordAt(const RomCatalogue& catalogue, std::uint32_t n);
// Record number of the first record with the signature, 0 when none has it.
[[nodiscard]] std::uint32_t findSignature(const RomCatalogue& catalogue, const SignatureBytes& signature);
// The next record after n with n's signature, 0 when none has it.
[[nodiscard]] std::uint32_t nextWithSignature(const RomCatalogue& catalogue, std::uint32_t n);
// True when a record's name is the same name as `field` (sameName).
[[nodiscard]] bool holdsSameName(const RomCatalogue& catalogue, const NameField& field);
// The number of the record whose name is the same name as `field`, 0 when none.
[[nodiscard]] std::uint32_t findSameName(const RomCatalogue& catalogue, const NameField& field);
// Opens system/msx.dat for the appends to come, before anything is asked:
// a file that may not be written ends the run here with the very report
// the first append would end it with.
void prepareToAppend(RomCatalogue& catalogue);
// Appends the record to system/msx.dat and then to the catalogue.
void appendToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record);
// Closes the file that the appends went to, if any, reporting a failure.
void closeCatalogue(RomCatalogue& catalogue);

}  // namespace kartuvo

// The catalogue's records as structs, for tests that compare what a file
// holds record by record; the program itself works on the bytes
// (readAllRecordBytes).
#pragma once

#include <vector>

#include "rom_database.h"

namespace kartuvo::testing {

// All whole records, in file order, in one read.
inline std::vector<DatabaseRecord> readAllRecords(const RomDatabase& db, Site site) {
  std::vector<unsigned char> bytes = readAllRecordBytes(db, site);
  std::vector<DatabaseRecord> records;
  records.reserve(bytes.size() / kRecordSize);
  for (std::size_t at = 0; at < bytes.size(); at += kRecordSize) records.push_back(unpackRecord(bytes.data() + at));
  return records;
}

}  // namespace kartuvo::testing

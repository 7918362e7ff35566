// The ROM database, system/msx.dat: a plain sequence of 112-byte records, a
// 64-byte signature followed by a 48-byte name field. No header, no index;
// the record count is the length div 112 and trailing bytes of a partial
// record are ignored by every reader. Positions are counted from 1.
//
// Every operation goes straight to the file at the moment of the call. The
// records are read in one read (readAllRecordBytes), never walked one by one;
// a record is added at the end and a name written at its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "name_rules.h"
#include "files.h"
#include "failure.h"

namespace kartuvo {

inline constexpr std::uint32_t kRecordSize = 112;
inline constexpr std::uint32_t kSignatureSize = 64;
inline constexpr const char* kDatabasePath = "system/msx.dat";
inline constexpr const char* kWorkingCopyPath = "system/msx.da0";

using SignatureBytes = std::array<unsigned char, kSignatureSize>;

struct DatabaseRecord {
  SignatureBytes signature{};
  NameField name{};
};

struct RomDatabase {
  platform::FileHandle file;
  std::string path;
  platform::Access access = platform::Access::ReadWrite;  // what the opening got
  int refusal = 0;  // the errno that made the opening fall back, for the report
};

// Record n starts at 112 n - 111; its name field at 112 n - 47. Lengths,
// counts and positions are 64-bit: a file past 4 GiB is counted and read
// where it is, not modulo 4 GiB.
constexpr std::int64_t recordPosition(std::uint64_t n) {
  return static_cast<std::int64_t>(kRecordSize * n - (kRecordSize - 1));
}
constexpr std::int64_t namePosition(std::uint64_t n) {
  return static_cast<std::int64_t>(kRecordSize * n - (kNameSize - 1));
}

// Opens for reading and writing, creating a missing file; a file that refuses
// that is opened for writing only, then for reading only, and the first
// operation it cannot do fails with "Path/File access error" ("Permission
// denied" on a read-only file system).
void open(RomDatabase& db, const std::string& path, Site site);
// Opens an existing database for reading only (a missing one is "File not found").
void openForReading(RomDatabase& db, const std::string& path, Site site);
std::uint64_t length(const RomDatabase& db, Site site);
std::uint64_t recordCount(const RomDatabase& db, Site site);
// Writes the 48 bytes of a name field at a position (namePosition), nothing else.
void writeNameFieldAt(const RomDatabase& db, std::int64_t position, const NameField& field, Site site);
// Adds a record right after the last whole record, in one write; a write that
// fails leaves the file at its old length.
void appendRecord(const RomDatabase& db, const SignatureBytes& signature, const NameField& name, Site site);
void close(RomDatabase& db, Site site);
// Ends the run for an operation the opening did not allow: "Permission
// denied" on a read-only file system, "Path/File access error" otherwise.
[[noreturn]] void failRunRefused(const RomDatabase& db, Site site);

// All whole records as the file holds them, 112 bytes a record, in one read.
std::vector<unsigned char> readAllRecordBytes(const RomDatabase& db, Site site);
// Serialised form of a record, and back.
void packRecord(const DatabaseRecord& record, unsigned char* bytes);
DatabaseRecord unpackRecord(const unsigned char* bytes);

}  // namespace kartuvo

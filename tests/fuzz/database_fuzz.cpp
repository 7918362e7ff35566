// The database reader on files of any length: the record count is the
// length div 112 and the bytes of a trailing partial record are never read
// as a record; every record and name field read is the file's own 112 and 48
// bytes at its place, through each way of reading; an appended record lands
// on the 112-byte grid after the last whole record; a name written changes
// its 48 bytes and nothing else.
//
// Input: the first byte repeats the rest (1 to 16 times), so that files of
// several kilobytes come from short inputs; the second picks the record whose
// name is rewritten.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rom_database.h"
#include "fuzz_support.h"
#include "support/database_records.h"

using namespace kartuvo;
using kartuvo::testing::readAllRecords;

namespace {

constexpr Site kSite{0xFFFF, 0x0001};
const char* const kPath = "msx.dat";

std::string packed(const DatabaseRecord& record) {
  unsigned char bytes[kRecordSize];
  packRecord(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), kRecordSize);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string piece(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string file;
  for (int i = 0; i <= (data[0] & 15); ++i) file += piece;
  fuzz::writeWholeFile(kPath, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  const std::uint32_t count = static_cast<std::uint32_t>(file.size() / kRecordSize);

  {
    RomDatabase db;
    openForReading(db, kPath, kSite);
    FUZZ_CHECK(length(db, kSite) == file.size());
    FUZZ_CHECK(recordCount(db, kSite) == count);
    std::vector<DatabaseRecord> records = readAllRecords(db, kSite);
    FUZZ_CHECK(records.size() == count);
    for (std::uint32_t n = 1; n <= count; ++n) {
      std::string own = file.substr(recordPosition(n) - 1, kRecordSize);
      FUZZ_CHECK(packed(records[n - 1]) == own);
      FUZZ_CHECK(std::string(records[n - 1].name.data(), kNameSize) == own.substr(kSignatureSize));
      FUZZ_CHECK(std::memcmp(records[n - 1].signature.data(), own.data(), kSignatureSize) == 0);
      FUZZ_CHECK(unpackRecord(reinterpret_cast<const unsigned char*>(own.data())).name == records[n - 1].name);
    }
    close(db, kSite);
  }

  // A name written into record k: its 48 bytes, nothing else.
  std::string expected = file;
  if (count > 0) {
    std::uint32_t k = 1 + data[1] % count;
    std::string typed = piece.substr(0, data[1] % 60);
    RomDatabase db;
    open(db, kPath, kSite);
    writeNameFieldAt(db, namePosition(k), toNameField(typed), kSite);
    close(db, kSite);
    NameField field = toNameField(typed);
    expected.replace(namePosition(k) - 1, kNameSize, field.data(), kNameSize);
    FUZZ_CHECK(fuzz::readWholeFile(kPath) == expected);
  }

  // An appended record: after the last whole record, the file then ends there.
  DatabaseRecord added;
  for (std::size_t i = 0; i < kSignatureSize; ++i) added.signature[i] = static_cast<unsigned char>(i * 7 + size);
  added.name = toNameField(piece.substr(0, kNameSize));
  {
    RomDatabase db;
    open(db, kPath, kSite);
    appendRecord(db, added.signature, added.name, kSite);
    FUZZ_CHECK(recordCount(db, kSite) == count + 1);
    FUZZ_CHECK(packed(readAllRecords(db, kSite).back()) == packed(added));
    close(db, kSite);
  }
  expected = expected.substr(0, static_cast<std::size_t>(count) * kRecordSize) + packed(added);
  FUZZ_CHECK(fuzz::readWholeFile(kPath) == expected);
  return 0;
}

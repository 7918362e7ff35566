/*
 * Counts, reads, appends and patches fixed-size records by computing byte offsets on one open file
 * handle. The opening stores the access it got and the errno that narrowed it; later calls consult
 * both before a read or write, so a forbidden operation ends the run with the cause found at
 * opening. No length is cached: counting and appending ask the file anew.
 */
#include "rom_database.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace kartuvo {

void failRunRefused(const RomDatabase& db, Site site) {
  if (db.refusal == 0) {
    // Opened so on purpose (openForReading), not refused by the system.
    const char* detail = db.access == platform::Access::ReadOnly ? "open for reading only" : "open for writing only";
    failRun(ErrorNumber::PathFileAccessError, site, fileCause(db.path, detail));
  }
  // The errno dates from the opening, since a refused operation makes no system call of its own.
  FailureCause cause = errnoCause(db.refusal, db.path);
  if (db.refusal == EROFS) failRun(ErrorNumber::PermissionDenied, site, cause);
  failRun(ErrorNumber::PathFileAccessError, site, cause);
}

namespace {

[[noreturn]] void failNotOpen(const RomDatabase& db, Site site) {
  failRun(ErrorNumber::BadFileNameOrNumber, site, fileCause(db.path, "the file is not open"));
}

[[noreturn]] void failBadPosition(const RomDatabase& db, std::int64_t position, Site site) {
  failRun(ErrorNumber::BadRecordNumber, site,
          fileCause(db.path, "byte " + std::to_string(position) + " is before the first byte"));
}

void writeFixed(const RomDatabase& db, std::int64_t position, const void* bytes, std::size_t size,
                Site site) {
  // Tested before the subtraction below, because position 0 would turn into a huge unsigned
  // offset. Position 289, the name of record 3, becomes offset 288.
  if (position < 1) failBadPosition(db, position, site);
  if (!db.file.isOpen()) failNotOpen(db, site);
  if (db.access == platform::Access::ReadOnly) failRunRefused(db, site);
  if (int error = platform::writeAt(db.file, static_cast<std::uint64_t>(position - 1), bytes, size))
    failRunErrno(error, db.path, site);
}

// Only these errors can go away with a narrower access; open gives up at once on any other.
bool refusedAccess(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

// The caller provides room for kRecordSize bytes; the name lands at offset 64.
void packRecord(const DatabaseRecord& record, unsigned char* bytes) {
  std::memcpy(bytes, record.signature.data(), kSignatureSize);
  std::memcpy(bytes + kSignatureSize, record.name.data(), kNameSize);
}

DatabaseRecord unpackRecord(const unsigned char* bytes) {
  DatabaseRecord record;
  std::memcpy(record.signature.data(), bytes, kSignatureSize);
  std::memcpy(record.name.data(), bytes + kSignatureSize, kNameSize);
  return record;
}

void open(RomDatabase& db, const std::string& path, Site site) {
  db.path = path;
  // Cleared because one RomDatabase may be opened again, as the name editor does.
  db.refusal = 0;
  platform::OpenRequest request;
  request.create = true;
  // Widest access first; a file that allows writing and reading only separately ends up
  // write-only.
  const platform::Access tries[] = {platform::Access::ReadWrite, platform::Access::WriteOnly,
                                 platform::Access::ReadOnly};
  int error = 0;
  for (platform::Access access : tries) {
    request.access = access;
    error = platform::openFile(path, request, db.file);
    if (error == 0) {
      db.access = access;
      return;
    }
    if (!refusedAccess(error)) break;
    // The first refusal is kept, as it tells why full access was denied.
    if (db.refusal == 0) db.refusal = error;
  }
  failRunErrno(error, path, site);
}

void openForReading(RomDatabase& db, const std::string& path, Site site) {
  db.path = path;
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  if (int error = platform::openFile(path, request, db.file)) failRunErrno(error, path, site);
  db.access = platform::Access::ReadOnly;
  // Read-only access with refusal 0 is what failRunRefused takes as opened so on purpose.
  db.refusal = 0;
}

std::uint64_t length(const RomDatabase& db, Site site) {
  if (!db.file.isOpen()) failNotOpen(db, site);
  std::uint64_t bytes = 0;
  if (int error = platform::fileLength(db.file, bytes)) failRunErrno(error, db.path, site);
  return bytes;
}

std::uint64_t recordCount(const RomDatabase& db, Site site) { return length(db, site) / kRecordSize; }

void writeNameFieldAt(const RomDatabase& db, std::int64_t position, const NameField& field, Site site) {
  writeFixed(db, position, field.data(), kNameSize, site);
}

void appendRecord(const RomDatabase& db, const SignatureBytes& signature, const NameField& name,
                  Site site) {
  if (!db.file.isOpen()) failNotOpen(db, site);
  if (db.access == platform::Access::ReadOnly) failRunRefused(db, site);
  // Serves twice: 152 bytes give offset 112 and a new length of 224, and a failed write is cut
  // back to 152.
  std::uint64_t oldLength = 0;
  if (int error = platform::fileLength(db.file, oldLength)) failRunErrno(error, db.path, site);
  // On the 112-byte grid: a trailing partial record is overwritten.
  std::uint64_t offset = oldLength / kRecordSize * kRecordSize;
  unsigned char bytes[kRecordSize];
  packRecord(DatabaseRecord{signature, name}, bytes);
  if (int error = platform::writeAt(db.file, offset, bytes, kRecordSize)) {
    // The write's error is the one reported; the cut is all that can be tried.
    (void)platform::truncateFile(db.file, oldLength);
    failRunErrno(error, db.path, site);
  }
}

void close(RomDatabase& db, Site site) {
  if (int error = platform::closeFile(db.file)) failRunErrno(error, db.path, site);
}

std::vector<unsigned char> readAllRecordBytes(const RomDatabase& db, Site site) {
  const std::uint64_t count = recordCount(db, site);
  std::vector<unsigned char> bytes;
  // Returning before the access test lets an empty write-only database pass as having no records.
  if (count == 0) return bytes;
  if (db.access == platform::Access::WriteOnly) failRunRefused(db, site);
  bytes.resize(static_cast<std::size_t>(count) * kRecordSize);
  std::size_t got = 0;
  if (int error = platform::readAt(db.file, 0, bytes.data(), bytes.size(), got))
    failRunErrno(error, db.path, site);
  // If the file shrank after the count, the read gives fewer bytes; the rest is zeroed and the
  // size stays count times 112.
  std::memset(bytes.data() + got, 0, bytes.size() - got);
  return bytes;
}

}  // namespace kartuvo

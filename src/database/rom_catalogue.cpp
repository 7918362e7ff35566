/*
 * Keeps the database as two flat byte buffers, one for records loaded from the file and one for
 * those added since, numbered as a single sequence from 1. Loading and adding both end in
 * indexRecord, which puts the first holder of a signature in the hash index and chains later ones
 * behind it. Look-ups hash the key, then compare it with the bytes in the buffers. Appends write
 * the file first and the catalogue second, except in a dry run.
 */
#include "rom_catalogue.h"

#include <cstring>
#include <functional>
#include <string_view>

#include "files.h"
#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace catalogue_sites;  // the location codes, sites.def

std::size_t hashBytes(const void* bytes, std::size_t size) {
  return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(bytes), size));
}

std::size_t signatureHash(const unsigned char* signature) { return hashBytes(signature, kSignatureSize); }

const char* nameOf(const unsigned char* record) { return reinterpret_cast<const char*>(record + kSignatureSize); }

// A look that itself fails counts as not missing, so the callers go on to open the path.
bool isMissing(const char* path) {
  platform::PathKind kind = platform::PathKind::Missing;
  return platform::pathKind(path, kind) == 0 && kind == platform::PathKind::Missing;
}

// The record's bytes must already be in the buffer, and records must come in ascending order,
// since whichever is indexed first becomes the head of its chain.
void indexRecord(RomCatalogue& catalogue, std::uint32_t n) {
  const unsigned char* record = recordBytes(catalogue, n);
  std::size_t hash = signatureHash(record);
  // A signature already held keeps its first record.
  std::uint32_t first = findRecord(catalogue.signatures, hash, [&](std::uint32_t m) {
    return std::memcmp(recordBytes(catalogue, m), record, kSignatureSize) == 0;
  });
  if (first != 0) {
    auto last = catalogue.lastSameSignature.find(first);
    // Keeping the tail by head avoids walking the chain. If 1, 4 and 9 share a signature, 4 is
    // linked after 1, then 9 after 4, and the last entry of 1 becomes 9.
    std::uint32_t tail = last == catalogue.lastSameSignature.end() ? first : last->second;
    catalogue.nextSameSignature[tail] = n;
    catalogue.lastSameSignature[first] = n;
  } else
    addRecord(catalogue.signatures, n, [&](std::uint32_t m) { return signatureHash(recordBytes(catalogue, m)); });
  if (!catalogue.withNames) return;
  const char* name = nameOf(record);
  bool named = findRecord(catalogue.names, sameNameHash(name), [&](std::uint32_t m) {
                 return sameNameFields(nameOf(recordBytes(catalogue, m)), name);
               }) != 0;
  // A name already held is not added again, so findSameName gives its first record.
  if (!named)
    addRecord(catalogue.names, n, [&](std::uint32_t m) { return sameNameHash(nameOf(recordBytes(catalogue, m))); });
}

}  // namespace

// n must be from 1 to count; the 0 that a failed look-up returns is no record. With 3 loaded,
// record 5 starts at byte 112 of added. A pointer into added may dangle after the next
// addToCatalogue, which can move the buffer.
const unsigned char* recordBytes(const RomCatalogue& catalogue, std::uint32_t n) {
  if (n <= catalogue.loadedCount) return catalogue.loaded.data() + std::size_t{n - 1} * kRecordSize;
  return catalogue.added.data() + std::size_t{n - 1 - catalogue.loadedCount} * kRecordSize;
}

DatabaseRecord recordAt(const RomCatalogue& catalogue, std::uint32_t n) {
  return unpackRecord(recordBytes(catalogue, n));
}

void loadCatalogue(RomCatalogue& catalogue, bool withNames) {
  catalogue.loaded.clear();
  if (!catalogue.writesNothing || !isMissing(kDatabasePath)) {
    RomDatabase db;
    openForReading(db, kDatabasePath, kSiteOpenForLoad);
    catalogue.loaded = readAllRecordBytes(db, kSiteReadAll);
    close(db, kSiteCloseAfterLoad);
  }
  catalogue.added.clear();
  catalogue.loadedCount = static_cast<std::uint32_t>(catalogue.loaded.size() / kRecordSize);
  catalogue.count = catalogue.loadedCount;
  catalogue.withNames = withNames;
  catalogue.nextSameSignature.clear();
  catalogue.lastSameSignature.clear();
  prepareIndex(catalogue.signatures, catalogue.count);
  if (withNames) prepareIndex(catalogue.names, catalogue.count);
  else catalogue.names = RecordIndex{};
  // Ascending order makes the head of each chain the lowest record number.
  for (std::uint32_t n = 1; n <= catalogue.count; ++n) indexRecord(catalogue, n);
}

void addToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record) {
  std::size_t at = catalogue.added.size();
  catalogue.added.resize(at + kRecordSize);
  packRecord(record, catalogue.added.data() + at);
  // Raised before indexing, because the new count is the new record's number.
  ++catalogue.count;
  indexRecord(catalogue, catalogue.count);
}

std::uint32_t findSignature(const RomCatalogue& catalogue, const SignatureBytes& signature) {
  return findRecord(catalogue.signatures, signatureHash(signature.data()), [&](std::uint32_t m) {
    return std::memcmp(recordBytes(catalogue, m), signature.data(), kSignatureSize) == 0;
  });
}

std::uint32_t nextWithSignature(const RomCatalogue& catalogue, std::uint32_t n) {
  auto next = catalogue.nextSameSignature.find(n);
  return next == catalogue.nextSameSignature.end() ? 0 : next->second;
}

// In a catalogue loaded without names the index is empty, so 0 comes back for any field and does
// not show that the name is free.
std::uint32_t findSameName(const RomCatalogue& catalogue, const NameField& field) {
  return findRecord(catalogue.names, sameNameHash(field.data()), [&](std::uint32_t m) {
    return sameNameFields(nameOf(recordBytes(catalogue, m)), field.data());
  });
}

bool holdsSameName(const RomCatalogue& catalogue, const NameField& field) { return findSameName(catalogue, field) != 0; }

void prepareToAppend(RomCatalogue& catalogue) {
  // A dry run only looks: an existing file is opened as an append would
  // open it (which writes nothing), a missing one the run would make.
  if (catalogue.writesNothing && isMissing(kDatabasePath)) return;
  if (!catalogue.appending.file.isOpen()) open(catalogue.appending, kDatabasePath, kSiteOpenForAppend);
  // What appendRecord refuses, refused now.
  if (catalogue.appending.access == platform::Access::ReadOnly) failRunRefused(catalogue.appending, kSiteAppend);
}

void appendToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record) {
  if (catalogue.writesNothing) {
    // Later look-ups in the same dry run find this record just as they would after a real append.
    addToCatalogue(catalogue, record);
    return;
  }
  // Opened once for all the appends of the command; each append is still one
  // write at the end of the file, there as soon as it returns.
  if (!catalogue.appending.file.isOpen()) open(catalogue.appending, kDatabasePath, kSiteOpenForAppend);
  // The file goes first, so the catalogue does not run ahead of it.
  appendRecord(catalogue.appending, record.signature, record.name, kSiteAppend);
  addToCatalogue(catalogue, record);
}

void closeCatalogue(RomCatalogue& catalogue) {
  // Tests the handle rather than writesNothing, because prepareToAppend opens an existing file in
  // a dry run too.
  if (catalogue.appending.file.isOpen()) close(catalogue.appending, kSiteCloseAfterAppend);
}

}  // namespace kartuvo

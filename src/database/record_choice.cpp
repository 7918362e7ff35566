/*
 * Matches images to records by walking the chain of records that share a signature, in ascending
 * record number. Lines are looked up by signature and name field, never by record number, so
 * isTwin keeps a later duplicate from passing off an earlier record's line as its own.
 */
#include "record_choice.h"

#include <cstring>

namespace kartuvo {

namespace {

bool sameNameField(const RomCatalogue& catalogue, std::uint32_t a, std::uint32_t b) {
  return std::memcmp(recordBytes(catalogue, a) + kSignatureSize, recordBytes(catalogue, b) + kSignatureSize,
                     kNameSize) == 0;
}

}  // namespace

bool isTwin(const RomCatalogue& catalogue, std::uint32_t n) {
  const unsigned char* bytes = recordBytes(catalogue, n);
  SignatureBytes signature;
  std::memcpy(signature.data(), bytes, kSignatureSize);
  // Stopping before n leaves only earlier records: for record 3 sharing record 1's signature, the
  // walk compares 1 and ends at 3.
  for (std::uint32_t m = findSignature(catalogue, signature); m != 0 && m < n; m = nextWithSignature(catalogue, m)) {
    if (sameNameField(catalogue, m, n)) return true;
  }
  return false;
}

const HashLine* lineOfRecord(const RomCatalogue& catalogue, const HashTable& table, std::uint32_t n) {
  DatabaseRecord record = recordAt(catalogue, n);
  const HashLine* line = findHashLine(table, record.signature, record.name);
  if (line == nullptr || isTwin(catalogue, n)) return nullptr;
  return line;
}

HashLine lineFor(const DatabaseRecord& record, const platform::ImageHash& hash) {
  HashLine line;
  line.hash = hash;
  line.signature = record.signature;
  line.nameField = record.name;
  return line;
}

RecordChoice chooseRecord(const RomCatalogue& catalogue, const HashTable& table, const ImageIdentity& image) {
  std::uint32_t first = findSignature(catalogue, image.signature);
  if (first == 0) return {ImageOwner::Unknown, 0};
  std::uint32_t learning = 0;
  for (std::uint32_t n = first; n != 0; n = nextWithSignature(catalogue, n)) {
    // A twin's line would be its first's: it can neither hold nor learn one.
    if (isTwin(catalogue, n)) continue;
    const DatabaseRecord record = recordAt(catalogue, n);
    const HashLine* line = findHashLine(table, record.signature, record.name);
    if (line == nullptr) {
      // Only remembered, because a later record may still hold the SHA-1: with record 1 lacking a
      // line and record 2 holding the hash, the answer is Record 2, not Learning 1.
      if (learning == 0) learning = n;
    } else if (line->hash.sha1 == image.hash.sha1) {
      return {ImageOwner::Record, n};
    }
  }
  if (learning != 0) return {ImageOwner::Learning, learning};
  return {ImageOwner::Variant, first};
}

}  // namespace kartuvo

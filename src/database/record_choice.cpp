#include "record_choice.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "name_rules.h"
#include "command_interpreter.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace filed_hash_sites;  // the location codes, sites.def

constexpr ImageSignatureSites kFiledImage{kSiteOpenImage, kSiteReadImage, kSiteCloseImage};

bool sameNameField(const RomCatalogue& catalogue, std::uint32_t a, std::uint32_t b) {
  return std::memcmp(recordBytes(catalogue, a) + kSignatureSize, recordBytes(catalogue, b) + kSignatureSize,
                     kNameSize) == 0;
}

// The file in know/ that a record's image is filed under.
std::string filedImagePath(const DatabaseRecord& record) {
  return hostFileOf("know\\" + targetFileName(trimNameField(record.name)));
}

// What a file of know/ holds, when it is a file: a folder or a device in
// its place is no image.
bool readFiledImage(const std::string& path, ImageIdentity& identity) {
  platform::FileHandle probe;
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  int error = platform::openFile(path, request, probe);
  if (error == ENOENT || error == ENOTDIR || error == EISDIR || error == ENXIO) return false;
  if (error != 0) failRunErrno(error, path, kFiledImage.open);
  std::uint8_t head[kSignatureSpan];
  if (int failed = platform::hashFile(probe, identity.hash, head)) failRunErrno(failed, path, kFiledImage.read);
  identity.signature = signatureOfHead(head);
  if (int failed = platform::closeFile(probe)) failRunErrno(failed, path, kFiledImage.close);
  return true;
}

struct SignatureHash {
  std::size_t operator()(const SignatureBytes& signature) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
  }
};

}  // namespace

bool isTwin(const RomCatalogue& catalogue, std::uint32_t n) {
  const unsigned char* bytes = recordBytes(catalogue, n);
  SignatureBytes signature;
  std::memcpy(signature.data(), bytes, kSignatureSize);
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
    const HashLine* line = lineOfRecord(catalogue, table, n);
    if (line == nullptr) {
      if (learning == 0) learning = n;
    } else if (line->hash.sha1 == image.hash.sha1) {
      return {ImageOwner::Record, n};
    }
  }
  if (learning != 0) return {ImageOwner::Learning, learning};
  return {ImageOwner::Variant, first};
}

void learnFiledImages(const RomCatalogue& catalogue, HashFile& hashes, const std::vector<SignatureBytes>& signatures) {
  std::unordered_set<SignatureBytes, SignatureHash> seen;
  for (const SignatureBytes& signature : signatures) {
    if (!seen.insert(signature).second) continue;
    for (std::uint32_t n = findSignature(catalogue, signature); n != 0; n = nextWithSignature(catalogue, n)) {
      DatabaseRecord record = recordAt(catalogue, n);
      if (findHashLine(hashes.table, record.signature, record.name) != nullptr) continue;
      ImageIdentity filed;
      if (!readFiledImage(filedImagePath(record), filed) || filed.signature != signature) continue;
      (void)appendHashLine(hashes, lineFor(record, filed.hash));
    }
  }
}

}  // namespace kartuvo

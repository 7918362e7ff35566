#include "filed_image_learning.h"

#include <cerrno>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "command_interpreter.h"
#include "files.h"
#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace filed_hash_sites;  // the location codes, sites.def

constexpr ImageSignatureSites kFiledImage{kSiteOpenImage, kSiteReadImage, kSiteCloseImage};

struct SignatureHash {
  std::size_t operator()(const SignatureBytes& signature) const {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
  }
};

}  // namespace

std::string filedImagePath(const NameField& nameField) {
  return hostFileOf("know\\" + targetFileName(trimNameField(nameField)));
}

bool hashFiledImage(const std::string& path, ImageIdentity& out, const ImageSignatureSites& sites) {
  platform::FileHandle file;
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  // The opening looks at what it opened: a folder or a FIFO, a device or a
  // socket in a file's place is no image, and nothing waits on one.
  int error = platform::openFile(path, request, file);
  if (error == ENOENT || error == ENOTDIR || error == EISDIR || error == ENXIO) return false;
  if (error != 0) failRunErrno(error, path, sites.open);
  std::uint8_t head[kSignatureSpan];
  if (int failed = platform::hashFile(file, out.hash, head)) failRunErrno(failed, path, sites.read);
  out.signature = signatureOfHead(head);
  if (int failed = platform::closeFile(file)) failRunErrno(failed, path, sites.close);
  return true;
}

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageIdentity& filed) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  if (filed.signature != record.signature) return false;
  (void)appendHashLine(hashes, HashLine{filed.hash, record.signature, record.name});
  return true;
}

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageSignatureSites& sites) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  ImageIdentity filed;
  if (!hashFiledImage(filedImagePath(record.name), filed, sites)) return false;
  return learnFiledImage(hashes, record, filed);
}

void learnFiledImages(const RomCatalogue& catalogue, HashFile& hashes, const std::vector<SignatureBytes>& signatures) {
  std::unordered_set<SignatureBytes, SignatureHash> seen;
  for (const SignatureBytes& signature : signatures) {
    if (!seen.insert(signature).second) continue;
    // A twin (a later record of the same signature and name field) finds
    // the line its first learned and learns nothing.
    for (std::uint32_t n = findSignature(catalogue, signature); n != 0; n = nextWithSignature(catalogue, n))
      (void)learnFiledImage(hashes, recordAt(catalogue, n), kFiledImage);
  }
}

}  // namespace kartuvo

#include "filed_image_learning.h"

#include <cerrno>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "command_interpreter.h"
#include "files.h"
#include "name_rules.h"
#include "record_choice.h"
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

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageIdentity& filed) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  if (filed.signature != record.signature) return false;
  (void)appendHashLine(hashes, HashLine{filed.hash, record.signature, record.name});
  return true;
}

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageSignatureSites& sites) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  ImageIdentity filed;
  if (!readImageIdentity(filedImagePath(record.name), filed, sites, NotAFile::CountsAsAbsent)) return false;
  return learnFiledImage(hashes, record, filed);
}

void learnFiledImages(const RomCatalogue& catalogue, HashFile& hashes, const std::vector<SignatureBytes>& signatures) {
  std::unordered_set<SignatureBytes, SignatureHash> seen;
  for (const SignatureBytes& signature : signatures) {
    if (!seen.insert(signature).second) continue;
    // A twin (a later record of the same signature and name field) has its
    // first's target file and no line of its own: it is not read again.
    for (std::uint32_t n = findSignature(catalogue, signature); n != 0; n = nextWithSignature(catalogue, n))
      if (!isTwin(catalogue, n)) (void)learnFiledImage(hashes, recordAt(catalogue, n), kFiledImage);
  }
}

}  // namespace kartuvo

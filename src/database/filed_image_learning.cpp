#include "filed_image_learning.h"

#include <cerrno>
#include <cstdint>
#include <vector>

#include "command_interpreter.h"
#include "files.h"
#include "image_signature.h"
#include "name_rules.h"

namespace kartuvo {

std::string filedImagePath(const NameField& nameField) {
  return hostFileOf("know\\" + targetFileName(trimNameField(nameField)));
}

bool hashFiledImage(const std::string& path, FiledImage& out, Site site) {
  platform::PathKind kind = platform::PathKind::Missing;
  if (int error = platform::pathKind(path, kind)) failRunErrno(error, path, site);
  if (kind != platform::PathKind::File) return false;
  std::vector<std::uint8_t> head(kSignatureSpan);
  if (int error = platform::hashPath(path, out.hash, head)) {
    if (error == ENOENT) return false;  // gone since it was looked at
    failRunErrno(error, path, site);
  }
  out.signature = signatureOfHead(head.data());
  return true;
}

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const FiledImage& filed) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  if (filed.signature != record.signature) return false;
  (void)appendHashLine(hashes, HashLine{filed.hash, record.signature, record.name});
  return true;
}

bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, Site site) {
  if (findHashLine(hashes.table, record.signature, record.name) != nullptr) return false;
  FiledImage filed;
  if (!hashFiledImage(filedImagePath(record.name), filed, site)) return false;
  return learnFiledImage(hashes, record, filed);
}

}  // namespace kartuvo

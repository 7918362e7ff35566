#include "image_signature.h"

#include <cerrno>
#include <cstring>

#include "files.h"

namespace kartuvo {

namespace {

constexpr std::size_t kSampleSize = 16;
constexpr std::uint64_t kSampleOffsets[4] = {255, 1023, 2047, 8191};

}  // namespace

SignatureBytes signatureOfHead(const std::uint8_t* head) {
  SignatureBytes signature{};
  for (int k = 0; k < 4; ++k)
    std::memcpy(signature.data() + k * kSampleSize, head + kSampleOffsets[k], kSampleSize);
  return signature;
}

CartridgeHeader cartridgeHeaderOfHead(const std::uint8_t* head) {
  if (head[0] == 'A' && head[1] == 'B') return CartridgeHeader::AtStart;
  if (head[0x4000] == 'A' && head[0x4001] == 'B') return CartridgeHeader::At4000;
  return CartridgeHeader::None;
}

namespace {

// Opens an image to read it; false when there is no such file, and any
// other failure ends the run.
bool openImage(const std::string& path, platform::FileHandle& image, const ImageSignatureSites& sites,
               NotAFile notAFile = NotAFile::Fails) {
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  if (int error = platform::openFile(path, request, image)) {
    if (error == ENOENT) return false;
    if (notAFile == NotAFile::CountsAsAbsent && (error == ENOTDIR || error == EISDIR || error == ENXIO))
      return false;
    failRunErrno(error, path, sites.open);
  }
  return true;
}

}  // namespace

bool readImageSignature(const std::string& path, SignatureBytes& signature, const ImageSignatureSites& sites) {
  platform::FileHandle image;
  if (!openImage(path, image, sites)) return false;
  // Four reads of 16 bytes whatever the size; what lies past the end of a
  // short image is zero bytes.
  for (int k = 0; k < 4; ++k) {
    unsigned char* sample = signature.data() + k * kSampleSize;
    std::size_t got = 0;
    if (int error = platform::readAt(image, kSampleOffsets[k], sample, kSampleSize, got))
      failRunErrno(error, path, sites.read);
    std::memset(sample + got, 0, kSampleSize - got);
  }
  if (int error = platform::closeFile(image)) failRunErrno(error, path, sites.close);
  return true;
}

bool readImageIdentity(const std::string& path, ImageIdentity& identity, const ImageSignatureSites& sites,
                       NotAFile notAFile) {
  platform::FileHandle image;
  if (!openImage(path, image, sites, notAFile)) return false;
  // The head comes from the hash's own first read: the image is read once.
  std::uint8_t head[kIdentityHeadSpan];
  if (int error = platform::hashFile(image, identity.hash, head)) failRunErrno(error, path, sites.read);
  identity.signature = signatureOfHead(head);
  identity.header = cartridgeHeaderOfHead(head);
  if (int error = platform::closeFile(image)) failRunErrno(error, path, sites.close);
  return true;
}

}  // namespace kartuvo

#include <cerrno>
#include <cstring>

#include "inbox.h"
#include "files.h"
#include "command_interpreter.h"
#include "failure.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace signature_sites;  // the location codes, sites.def

constexpr std::size_t kSampleSize = 16;
constexpr std::uint64_t kSampleOffsets[4] = {255, 1023, 2047, 8191};

}  // namespace

bool readRomSignature(const ShortNameTable& shortNames, const std::string& baseName,
                      RomSignature& signature) {
  std::string path = inboxFileForShortName(shortNames, baseName);
  platform::FileHandle image;
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  if (int error = platform::openFile(path, request, image)) {
    if (error == ENOENT) return false;
    failRunErrno(error, path, kSiteOpenImage);
  }
  // Four reads of 16 bytes whatever the size; what lies past the end of a
  // short image is zero bytes.
  for (int k = 0; k < 4; ++k) {
    unsigned char* sample = signature.data() + k * kSampleSize;
    std::size_t got = 0;
    if (int error = platform::readAt(image, kSampleOffsets[k], sample, kSampleSize, got))
      failRunErrno(error, path, kSiteReadSample);
    std::memset(sample + got, 0, kSampleSize - got);
  }
  if (int error = platform::closeFile(image)) failRunErrno(error, path, kSiteCloseImage);
  return true;
}

}  // namespace kartuvo

/*
 * Turns a listing's short base name into the real inbox file and reads its signature, passing on
 * the reader's result and this caller's own location codes.
 */
#include "inbox.h"

#include "image_signature.h"
#include "command_interpreter.h"
#include "sites.h"

namespace kartuvo {

bool readRomSignature(const ShortNameTable& shortNames, const std::string& baseName,
                      RomSignature& signature) {
  using namespace signature_sites;  // the location codes, sites.def
  return readImageSignature(inboxFileForShortName(shortNames, baseName), signature,
                            {kSiteOpenImage, kSiteReadSample, kSiteCloseImage});
}

}  // namespace kartuvo

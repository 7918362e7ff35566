#include "inbox_images.h"

#include "command_interpreter.h"
#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

std::string imageBaseName(const std::string& imageListLine) { return trimBlanks(imageListLine); }

std::vector<InboxImage> readInboxImages(const ShortNameTable& shortNames, TextFile& imageList,
                                        const ImageListSites& sites) {
  using namespace signature_sites;  // the location codes, sites.def
  std::vector<InboxImage> images;
  while (!atEndOfFile(imageList, sites.end)) {
    InboxImage image;
    image.baseName = imageBaseName(readTextLine(imageList, sites.read));
    image.present = readImageIdentity(inboxFileForShortName(shortNames, image.baseName), image.identity,
                                      {kSiteOpenImage, kSiteReadSample, kSiteCloseImage});
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<SignatureBytes> signaturesOf(const std::vector<InboxImage>& images) {
  std::vector<SignatureBytes> signatures;
  signatures.reserve(images.size());
  for (const InboxImage& image : images) {
    if (image.present) signatures.push_back(image.identity.signature);
  }
  return signatures;
}

}  // namespace kartuvo

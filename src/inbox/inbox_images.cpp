/*
 * Reads the images that an image list names. Each line is trimmed to a base name, the short names
 * lead from it to the file in inbox/, and one InboxImage per line comes back in list order;
 * signaturesOf then picks the signatures out of that result.
 */
#include "inbox_images.h"

#include "command_interpreter.h"
#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

std::string imageBaseName(const std::string& imageListLine) { return trimBlanks(imageListLine); }

InboxImage readInboxImage(const ShortNameTable& shortNames, const std::string& baseName) {
  using namespace signature_sites;  // the location codes, sites.def
  InboxImage image;
  image.baseName = baseName;
  // An image that is gone still returns with its base name, so a caller can name it in a message.
  image.present = readImageIdentity(inboxFileForShortName(shortNames, image.baseName), image.identity,
                                    {kSiteOpenImage, kSiteReadSample, kSiteCloseImage});
  return image;
}

std::vector<InboxImage> readInboxImages(const ShortNameTable& shortNames, TextFile& imageList,
                                        const ImageListSites& sites) {
  std::vector<InboxImage> images;
  while (!atEndOfFile(imageList, sites.end))
    images.push_back(readInboxImage(shortNames, imageBaseName(readTextLine(imageList, sites.read))));
  return images;
}

std::vector<SignatureBytes> signaturesOf(const std::vector<InboxImage>& images) {
  std::vector<SignatureBytes> signatures;
  signatures.reserve(images.size());
  for (const InboxImage& image : images) {
    // Absent images are passed over, so positions here need not match those in `images`.
    if (image.present) signatures.push_back(image.identity.signature);
  }
  return signatures;
}

}  // namespace kartuvo

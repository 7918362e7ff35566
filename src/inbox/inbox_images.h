// The images of the image list, each read once, whole, before the first is
// judged: its sampled signature and the SHA-1 of its file from the same
// read. Which record an image is goes by its signature and then by that
// SHA-1 (record_choice.h); the database is read once per command into a
// RomCatalogue (rom_catalogue.h) and every lookup goes through its index,
// and a record added during -ADD goes to the file and to the index
// together, so every later image of the run sees it.
#pragma once

#include <string>
#include <vector>

#include "command_interpreter.h"
#include "failure.h"
#include "image_signature.h"
#include "text_file.h"

namespace kartuvo {

// The base name of an image-list line: its blanks at both ends removed.
std::string imageBaseName(const std::string& imageListLine);

// An image of the image list, read whole: `present` is false when it was
// no longer in inbox/ when its turn came to be read.
struct InboxImage {
  std::string baseName;
  bool present = false;
  ImageIdentity identity;
};

// Where reading the image list ends the run: each command names its own steps.
struct ImageListSites {
  Site end, read;
};

// Reads the rest of the image list and every image it names, each once
// (its signature and its hashes from the same read), found through the
// scan's short names; an image is only read, never created.
std::vector<InboxImage> readInboxImages(const ShortNameTable& shortNames, TextFile& imageList,
                                        const ImageListSites& sites);
// An image of inbox/ read whole, found through the scan's short names.
InboxImage readInboxImage(const ShortNameTable& shortNames, const std::string& baseName);

// The signatures of the images that are there, for learnFiledImages.
std::vector<SignatureBytes> signaturesOf(const std::vector<InboxImage>& images);

}  // namespace kartuvo

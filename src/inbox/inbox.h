// The INBOX folder: the scan that lists its images, their signatures and
// lookup, -ADD that names the unknown ones and -RENAME that moves the known
// ones into know/.
//
// An image is known by its signature and then by the SHA-1 of its whole file
// (record_choice.h). Every image is read once, whole, before the first is
// judged; the database is read once per command into a RomCatalogue
// (rom_catalogue.h) and every lookup goes through its index; a record added
// during -ADD goes to the file and to the index together, so every later
// image of the run sees it.
#pragma once

#include <string>
#include <vector>

#include "command_interpreter.h"
#include "failure.h"
#include "image_signature.h"
#include "rom_database.h"
#include "rom_catalogue.h"
#include "run_state.h"
#include "text_file.h"

namespace kartuvo {

// 64 bytes sampled at offsets 255, 1023, 2047 and 8191 of an image, 16 each.
using RomSignature = SignatureBytes;

inline constexpr const char* kListingPath = "system/temp.txt";
inline constexpr const char* kImageListPath = "system/roms.txt";

// What the scan found: the image list is complete in system/roms.txt, and
// its short names lead to the real files through `shortNames`, which -ADD
// and -RENAME are handed.
struct InboxScan {
  unsigned foundCount = 0;
  ShortNameTable shortNames;
  // The errno of an inbox/ that is there but could not be read (an I/O
  // error, no permission): its listing shows no image, as a DOS listing
  // would, but the run must not pass for a success. 0 otherwise; a missing
  // inbox/ is only an empty one.
  int unreadableInbox = 0;
};

// Lists inbox/*.rom, writes system/roms.txt; false (after its message) when
// there is no image.
[[nodiscard]] bool scanInbox(const RunState& run, InboxScan& scan);
void runAddRoms(const RunState& run, const InboxScan& scan);
// Returns how many known images could not be moved (the run then exits
// with status 1).
unsigned runRenameRoms(const RunState& run, const InboxScan& scan);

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
// The signatures of the images that are there, for learnFiledImages.
std::vector<SignatureBytes> signaturesOf(const std::vector<InboxImage>& images);

// Prints how messages name an image (command_interpreter.h): the real base
// name for an alias, the short name otherwise; `extension` follows it, in
// the same item of the fit rule.
void printImageName(Console& screen, const ShortNameTable& shortNames, const std::string& baseName,
                    const char* extension = "");

// "The ROM <base> is no longer in INBOX folder", for an image that went away
// between the scan and its turn.
void reportVanishedImage(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName);

// What -ADD says of an image that record n is: its stored name in the
// highlight colour (trailing blanks off; leading blanks, "_" and "~" as the
// database holds them), then " found ...".
void printFoundRecord(const RunState& run, const RomCatalogue& catalogue, std::uint32_t n);

}  // namespace kartuvo

// The image a record has filed in know/, and what a record without a line in
// system/hashes.txt learns from it. A catalogue from before (or from DOS)
// has images in know/ under their records' names but no hashes; the first
// command that looks at such a record takes the SHA-1 of the file under its
// target file name, when that file holds the record's signature, as the
// record's own: what is filed is the record's image, whatever arrives later.
#pragma once

#include <string>

#include "failure.h"
#include "hash_file.h"
#include "image_hash.h"
#include "rom_database.h"

namespace kartuvo {

// know/ + the record's target file name, as this system names the file
// (what a move to it would make).
std::string filedImagePath(const NameField& nameField);

// A file of know/, read whole once: its hashes and its signature.
struct FiledImage {
  platform::ImageHash hash;
  SignatureBytes signature{};
};

// Hashes the file at `path`. False when there is no regular file there (a
// missing file, a folder); any other failure ends the run at `site`.
[[nodiscard]] bool hashFiledImage(const std::string& path, FiledImage& out, Site site);

// The record learns the filed image's SHA-1 when it has no line yet and the
// image holds its signature: its line is appended (one write) and put into
// the table. True when a line was appended. The record must be the first
// with its signature and name field (the one a line belongs to).
bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const FiledImage& filed);
// The same for a record whose file the caller has not read: know/<target>
// is hashed only when the record has no line. Hashing failures end the run
// at `site`.
bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, Site site);

}  // namespace kartuvo

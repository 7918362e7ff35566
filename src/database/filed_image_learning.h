// The image a record has filed in know/, and what a record without a line in
// system/hashes.txt learns from it. A catalogue from before (or from DOS)
// has images in know/ under their records' names but no hashes; the first
// command that looks at such a record takes the SHA-1 of the file under its
// target file name, when that file holds the record's signature, as the
// record's own: what is filed is the record's image, whatever arrives later.
// -CHECK has every file of know/ read already and hands it over; -ADD and
// -RENAME look up the files of the records whose signature an image of
// inbox/ has, before any image of inbox/ is judged.
#pragma once

#include <string>
#include <vector>

#include "failure.h"
#include "hash_file.h"
#include "image_signature.h"
#include "rom_catalogue.h"
#include "rom_database.h"

namespace kartuvo {

// know/ + the record's target file name, as this system names the file
// (what a move to it would make).
std::string filedImagePath(const NameField& nameField);

// The record learns the filed image's SHA-1 when it has no line yet and the
// image holds its signature: its line is appended (one write) and put into
// the table. True when a line was appended. The record must be the first
// with its signature and name field (the one a line belongs to).
bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageIdentity& filed);
// The same for a record whose file the caller has not read: know/<target>
// is read only when the record has no line.
bool learnFiledImage(HashFile& hashes, const DatabaseRecord& record, const ImageSignatureSites& sites);

// Every record without a line whose signature one of `signatures` (the
// images of inbox/) is learns from its file in know/, in file order.
void learnFiledImages(const RomCatalogue& catalogue, HashFile& hashes, const std::vector<SignatureBytes>& signatures);

}  // namespace kartuvo

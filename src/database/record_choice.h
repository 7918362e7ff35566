// Which record an image is: by its signature first, then by the SHA-1 of the
// whole image, which system/hashes.txt pairs with the records that have
// one. An image whose SHA-1 a record of its signature holds is that record;
// else the first record of its signature that holds no SHA-1 yet takes it
// and learns its SHA-1; else, when records of its signature exist but all
// hold others, the image is a variant of the first of them (a translation,
// a hack, an overdump: bytes past the samples differ); else it is unknown.
// (A record that holds no SHA-1 yet but whose image is already filed in
// know/ learns that file's SHA-1 first: filed_image_learning.h.)
#pragma once

#include <cstdint>

#include "hash_file.h"
#include "image_signature.h"
#include "rom_catalogue.h"

namespace kartuvo {

enum class ImageOwner {
  Record,    // a record holds the image's SHA-1
  Learning,  // the first record of the signature without an SHA-1, which learns it
  Variant,   // the records of the signature all hold other SHA-1s
  Unknown,   // no record has the signature
};

struct RecordChoice {
  ImageOwner owner = ImageOwner::Unknown;
  std::uint32_t record = 0;  // the record, the one learning, or the one the variant resembles
};

// Record n has the signature and the name field of an earlier record (a
// catalogue from elsewhere): the lines of both are the earlier one's.
[[nodiscard]] bool isTwin(const RomCatalogue& catalogue, std::uint32_t n);

// The line record n holds, nullptr when it holds none. A line belongs to the
// first record with its signature and name field, so a later record with
// both the same holds none.
const HashLine* lineOfRecord(const RomCatalogue& catalogue, const HashTable& table, std::uint32_t n);

// The line that pairs a record with an image's hashes.
HashLine lineFor(const DatabaseRecord& record, const platform::ImageHash& hash);

[[nodiscard]] RecordChoice chooseRecord(const RomCatalogue& catalogue, const HashTable& table,
                                        const ImageIdentity& image);

}  // namespace kartuvo

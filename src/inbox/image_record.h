// A new record for an image of inbox/, as -ADD and -AUTO add it: the line
// that pairs the record with the whole image goes to system/hashes.txt
// before the record goes to system/msx.dat, so that no kill leaves a record
// of the run without its line (a line without its record is outdone later).
#pragma once

#include "hash_file.h"
#include "image_signature.h"
#include "name_rules.h"
#include "rom_catalogue.h"

namespace kartuvo {

// Before the first record: a catalogue or a hash file that may not be
// written ends the run here, with the report the first append would give.
void prepareToAddRecords(RomCatalogue& catalogue, HashFile& hashes);
// Appends the record of the image under the name field, line first.
void addImageRecord(RomCatalogue& catalogue, HashFile& hashes, const ImageIdentity& image, const NameField& name);

}  // namespace kartuvo

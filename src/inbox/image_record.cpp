/*
 * Each added record is built once as a DatabaseRecord and appended twice, so its hash line and its
 * catalogue entry carry the same signature and name field.
 */
#include "image_record.h"

#include "record_choice.h"

namespace kartuvo {

void prepareToAddRecords(RomCatalogue& catalogue, HashFile& hashes) {
  prepareToAppend(catalogue);
  prepareHashFileForAppending(hashes);
}

void addImageRecord(RomCatalogue& catalogue, HashFile& hashes, const ImageIdentity& image, const NameField& name) {
  DatabaseRecord record{image.signature, name};
  (void)appendHashLine(hashes, lineFor(record, image.hash));
  appendToCatalogue(catalogue, record);
}

}  // namespace kartuvo

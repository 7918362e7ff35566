#include "rom_catalogue.h"

#include <string_view>

#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace catalogue_sites;  // the location codes, sites.def

}  // namespace

std::size_t SignatureHash::operator()(const SignatureBytes& signature) const {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

void loadCatalogue(RomCatalogue& catalogue) {
  RomDatabase db;
  openForReading(db, kDatabasePath, kSiteOpenForLoad);
  catalogue.records = readAllRecords(db, kSiteReadAll);
  close(db, kSiteCloseAfterLoad);
  catalogue.firstWithSignature.clear();
  catalogue.upperCasedNames.clear();
  catalogue.firstWithSignature.reserve(catalogue.records.size());
  catalogue.upperCasedNames.reserve(catalogue.records.size());
  for (std::size_t i = 0; i < catalogue.records.size(); ++i) {
    const DatabaseRecord& record = catalogue.records[i];
    catalogue.firstWithSignature.emplace(record.signature, static_cast<std::uint32_t>(i + 1));
    catalogue.upperCasedNames.insert(sameNameKey(record.name));
  }
}

void addToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record) {
  catalogue.records.push_back(record);
  // emplace leaves an earlier record of the same signature in place.
  catalogue.firstWithSignature.emplace(record.signature,
                                       static_cast<std::uint32_t>(catalogue.records.size()));
  catalogue.upperCasedNames.insert(sameNameKey(record.name));
}

std::uint32_t findSignature(const RomCatalogue& catalogue, const SignatureBytes& signature) {
  auto found = catalogue.firstWithSignature.find(signature);
  return found == catalogue.firstWithSignature.end() ? 0 : found->second;
}

bool holdsSameName(const RomCatalogue& catalogue, const NameField& field) {
  return catalogue.upperCasedNames.count(sameNameKey(field)) != 0;
}

void appendToCatalogue(RomCatalogue& catalogue, const DatabaseRecord& record) {
  RomDatabase db;
  open(db, kDatabasePath, kSiteOpenForAppend);
  appendRecord(db, record.signature, record.name, kSiteAppend);
  close(db, kSiteCloseAfterAppend);
  addToCatalogue(catalogue, record);
}

}  // namespace kartuvo

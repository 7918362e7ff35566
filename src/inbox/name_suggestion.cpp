#include "name_suggestion.h"

#include "console.h"
#include "database_location.h"
#include "files.h"
#include "filed_image_learning.h"
#include "name_rules.h"
#include "software_facts.h"
#include "title_names.h"

namespace kartuvo {

namespace {

// The name is another's: a record holds it (ignoring the case of a to z, as
// the catalogue compares names), or a file of know/ has its target name.
// A look at know/ that fails leaves the name free: the suggestion is only
// a help, and the answer is judged as any other.
bool nameTaken(const RomCatalogue& catalogue, const std::string& storedForm) {
  NameField field = toNameField(storedForm);
  if (findSameName(catalogue, field) != 0) return true;
  platform::PathKind kind = platform::PathKind::Missing;
  if (platform::pathKind(filedImagePath(field), kind) != 0) return false;
  return kind != platform::PathKind::Missing;
}

}  // namespace

std::string imageFacts(const RunState& run, const ImageIdentity& image) {
  std::uint64_t size = image.hash.size;
  std::string facts = size % 1024 == 0 && size > 0 ? std::to_string(size / 1024) + " KiB"
                                                   : std::to_string(size) + " bytes";
  switch (image.header) {
    case CartridgeHeader::AtStart:
      return facts + pick(run, {", cabecera de cartucho AB en 0x0000", ", cartridge header AB at 0x0000"});
    case CartridgeHeader::At4000:
      return facts + pick(run, {", cabecera de cartucho AB en 0x4000", ", cartridge header AB at 0x4000"});
    case CartridgeHeader::None: break;
  }
  return facts + pick(run, {", sin cabecera de cartucho AB", ", no cartridge header AB"});
}

NameSuggestion suggestName(const RunState& run, const RomCatalogue& catalogue, const ImageIdentity& image) {
  NameSuggestion suggestion;
  Console& screen = run.console;
  if (!screen.keyboard()) return suggestion;
  const SoftwareEntry* entry = findSoftware(softwareDatabaseOfRun(screen), image.hash.sha1);
  if (entry != nullptr)
    suggestion.name = freeTitleName(entry->title, entry->remark,
                                    [&](const std::string& stored) { return nameTaken(catalogue, stored); });
  if (screen.terminal()) {
    suggestion.line = entry != nullptr
                          ? pick(run, {"Base de datos de software: ", "Software database: "}) + softwareFacts(run, *entry)
                          : pick(run, {"Archivo: ", "File: "}) + imageFacts(run, image);
  }
  return suggestion;
}

void printNameSuggestion(Console& screen, const NameSuggestion& suggestion) {
  if (suggestion.line.empty()) return;
  screen.setColour(kNormalColour);
  screen.printLine(suggestion.line);
}

}  // namespace kartuvo

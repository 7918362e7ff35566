#include "add_roms.h"

#include <cerrno>

#include "files.h"
#include "filed_image_learning.h"
#include "image_record.h"
#include "image_messages.h"
#include "inbox_images.h"
#include "record_choice.h"
#include "name_rules.h"
#include "console.h"
#include "line_input.h"
#include "name_suggestion.h"
#include "notice.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace add_sites;  // the location codes, sites.def

// The first line of the naming dialogue: the image is not in the database,
// or, for a variant, which record it resembles and that it differs.
void printNotice(const RunState& run, const RomCatalogue& catalogue, const ShortNameTable& shortNames,
                 const std::string& baseName, std::uint32_t resembled) {
  Console& screen = run.console;
  printImageLead(screen, pick(run, {"La ROM ", "The ROM "}), shortNames, baseName);
  if (resembled == 0) {
    screen.printLine(pick(run, {" no se encuentra en la base de datos", " is not found in database"}));
    return;
  }
  screen.printText(pick(run, {" se parece a ", " resembles "}));
  screen.setColour(kHighlightColour);
  screen.printText(trimNameField(recordAt(catalogue, resembled).name));
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" pero es distinta", " but differs"}));
}

// Asks for a name for an image the database does not know, or a variant of
// record `resembled` (0 for none), until the answer is a new name, an empty
// answer or the exit word. True for the exit word.
bool nameUnknownImage(const RunState& run, RomCatalogue& catalogue, HashFile& hashes,
                      const ShortNameTable& shortNames, const InboxImage& image, std::uint32_t resembled) {
  Console& screen = run.console;
  const std::string& baseName = image.baseName;
  const NameSuggestion suggestion = suggestName(run, catalogue, image.identity);
  for (;;) {
    printNotice(run, catalogue, shortNames, baseName, resembled);
    printNameSuggestion(screen, suggestion);
    screen.printLine(pick(run, {"Dale un nombre o presiona ENTER para seguir",
                                "Type a new name or press ENTER to skip"}));
    std::string answer = promptLine(run.console, pick(run, {"Nombre de la ROM ", "ROM name"}), true, suggestion.name);
    TypedNameAnswer typed = judgeTypedName(forbiddenCharacters(), answer);
    switch (typed.verdict) {
      case TypedNameVerdict::Quit: return true;
      case TypedNameVerdict::TooLong:
        tellWhy(run.console, tooLongReason("a name", answer));
        continue;
      case TypedNameVerdict::Empty: return false;
      case TypedNameVerdict::Name: break;
    }
    if (std::uint32_t holder = findSameName(catalogue, typed.field)) {
      screen.printLine(pick(run, {"Ya existe una ROM con ese nombre en la base de datos",
                                  "This ROM name alredy exist on database"}));
      screen.printLine(pick(run, {"Dale otro nombre por favor", "Please enter another name for this ROM"}));
      screen.printLine("");
      tellWhy(run.console, takenReason(trimNameField(recordAt(catalogue, holder).name)));
      continue;
    }
    addImageRecord(catalogue, hashes, image.identity, typed.field);
    return false;
  }
}

// The image is still in inbox/ at its turn: the user may have taken it away
// (or put something else in its place) while answering for an earlier one.
// Only looked at, not read again: its bytes were read before the first image
// was judged.
bool stillThere(const ShortNameTable& shortNames, const InboxImage& image) {
  if (!image.present) return false;
  std::string path = inboxFileForShortName(shortNames, image.baseName);
  platform::PathKind kind = platform::PathKind::Missing;
  if (int error = platform::pathKind(path, kind)) failRunErrno(error, path, signature_sites::kSiteOpenImage);
  switch (kind) {
    case platform::PathKind::Missing: return false;
    case platform::PathKind::File: return true;
    case platform::PathKind::Folder: failRunErrno(EISDIR, path, signature_sites::kSiteOpenImage);
    case platform::PathKind::Other: break;
  }
  failRunErrno(ENXIO, path, signature_sites::kSiteOpenImage);
}

}  // namespace

void runAddRoms(const RunState& run, const InboxScan& scan) {
  Console& screen = run.console;
  HashFile hashes{run.console};
  refuseHashFileThroughLink(hashes);
  RomCatalogue catalogue;
  loadCatalogue(catalogue);
  loadHashFile(hashes);
  TextFile imageList;
  openTextForReading(imageList, kImageListPath, kSiteOpenImageList);
  // Every image read once, whole, before any is judged, so that the images
  // filed in know/ are their records' first.
  std::vector<InboxImage> images = readInboxImages(scan.shortNames, imageList, {kSiteImageListEnd, kSiteReadImageList});
  learnFiledImages(catalogue, hashes, signaturesOf(images));
  bool quit = false;
  for (std::size_t i = 0; i < images.size() && !quit; ++i) {
    const InboxImage& image = images[i];
    if (!stillThere(scan.shortNames, image)) {
      reportVanishedImage(run, scan.shortNames, image.baseName);
      continue;
    }
    RecordChoice choice = chooseRecord(catalogue, hashes.table, image.identity);
    if (choice.owner == ImageOwner::Record || choice.owner == ImageOwner::Learning) {
      if (choice.owner == ImageOwner::Learning)
        (void)appendHashLine(hashes, lineFor(recordAt(catalogue, choice.record), image.identity.hash));
      printFoundRecord(run, catalogue, choice.record);
      continue;
    }
    // A catalogue that cannot take the name must say so before it is asked.
    prepareToAddRecords(catalogue, hashes);
    std::uint32_t resembled = choice.owner == ImageOwner::Variant ? choice.record : 0;
    quit = nameUnknownImage(run, catalogue, hashes, scan.shortNames, image, resembled);
  }
  closeText(imageList, kSiteCloseImageList);
  closeCatalogue(catalogue);
  syncHashFile(hashes);
  closeHashFile(hashes);
  screen.setColour(kNormalColour);
  screen.printLine("");
  screen.printLine(pick(run, {"Proceso terminado", "Job done"}));
}

}  // namespace kartuvo

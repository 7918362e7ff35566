#include "inbox.h"

#include "name_rules.h"
#include "console.h"
#include "line_input.h"
#include "notice.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace add_sites;  // the location codes, sites.def

// Asks for a name for an image the database does not know, until the answer
// is a new name, an empty answer or the exit word. True for the exit word.
bool nameUnknownImage(const RunState& run, RomCatalogue& catalogue, const ShortNameTable& shortNames,
                      const std::string& baseName, const RomSignature& signature) {
  Console& screen = console();
  for (;;) {
    screen.printText(pick(run, {"La ROM ", "The ROM "}));
    screen.setColour(kHighlightColour);
    printImageName(shortNames, baseName);
    screen.setColour(kNormalColour);
    screen.printLine(pick(run, {" no se encuentra en la base de datos", " is not found in database"}));
    screen.printLine(pick(run, {"Dale un nombre o presiona ENTER para seguir",
                                "Type a new name or press ENTER to skip"}));
    std::string answer = promptLine(pick(run, {"Nombre de la ROM ", "ROM name"}), true);
    TypedNameAnswer typed = judgeTypedName(forbiddenCharacters(), answer);
    switch (typed.verdict) {
      case TypedNameVerdict::Quit: return true;
      case TypedNameVerdict::TooLong:
        tellWhy(tooLongReason("a name", answer));
        continue;
      case TypedNameVerdict::Empty: return false;
      case TypedNameVerdict::Name: break;
    }
    if (std::uint32_t holder = findSameName(catalogue, typed.field)) {
      screen.printLine(pick(run, {"Ya existe una ROM con ese nombre en la base de datos",
                                  "This ROM name alredy exist on database"}));
      screen.printLine(pick(run, {"Dale otro nombre por favor", "Please enter another name for this ROM"}));
      screen.printLine("");
      tellWhy(takenReason(trimNameField(recordAt(catalogue, holder).name)));
      continue;
    }
    appendToCatalogue(catalogue, DatabaseRecord{signature, typed.field});
    return false;
  }
}

}  // namespace

void runAddRoms(const RunState& run, const InboxScan& scan) {
  Console& screen = console();
  RomCatalogue catalogue;
  loadCatalogue(catalogue);
  TextFile imageList;
  openTextForReading(imageList, kImageListPath, kSiteOpenImageList);
  bool quit = false;
  while (!quit && !atEndOfFile(imageList, kSiteImageListEnd)) {
    std::string baseName = imageBaseName(readTextLine(imageList, kSiteReadImageList));
    RomSignature signature;
    if (!readRomSignature(scan.shortNames, baseName, signature)) {
      reportVanishedImage(run, scan.shortNames, baseName);
      continue;
    }
    if (lookupForAdd(run, catalogue, signature)) continue;
    // A catalogue that cannot take the name must say so before it is asked.
    prepareToAppend(catalogue);
    quit = nameUnknownImage(run, catalogue, scan.shortNames, baseName, signature);
  }
  closeText(imageList, kSiteCloseImageList);
  closeCatalogue(catalogue);
  screen.setColour(kNormalColour);
  screen.printLine("");
  screen.printLine(pick(run, {"Proceso terminado", "Job done"}));
}

}  // namespace kartuvo

#include "rename_roms.h"

#include <optional>

#include "image_messages.h"
#include "inbox_images.h"
#include "logged_move.h"
#include "rename_log.h"
#include "filed_image_learning.h"
#include "record_choice.h"
#include "name_rules.h"
#include "files.h"
#include "terminal.h"
#include "command_interpreter.h"
#include "console.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace rename_sites;  // the location codes, sites.def

struct RenameCounts {
  unsigned renamed = 0;
  unsigned unknown = 0;
  unsigned notMoved = 0;
};

// The image file is named as base name + ".rom", the real base name in
// place of an alias.
void reportUnknownImage(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName) {
  Console& screen = run.console;
  printImageLead(screen, "ROM ", shortNames, baseName, ".rom");
  if (run.language == Language::Spanish) {
    screen.printLine(" no reconocida");
    screen.printLine("Usa KARTUVO -ADD para a\xA4" "adirla a la base de datos");
  } else {
    screen.printLine(" unknow");
    screen.printLine("Use KARTUVO -ADD to add ROM to database");
  }
  screen.printLine("");
}

// A variant: the signature of a record whose image it is not. It stays in
// inbox/ for -ADD, like an unknown image.
void reportVariant(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName,
                   const std::string& resembled) {
  Console& screen = run.console;
  printImageLead(screen, "ROM ", shortNames, baseName, ".rom");
  screen.printText(pick(run, {" se parece a ", " resembles "}));
  screen.setColour(kHighlightColour);
  screen.printText(resembled);
  screen.setColour(kNormalColour);
  if (run.language == Language::Spanish) {
    screen.printLine(" pero es distinta");
    screen.printLine("Usa KARTUVO -ADD para a\xA4" "adirla a la base de datos");
  } else {
    screen.printLine(" but differs");
    screen.printLine("Use KARTUVO -ADD to add ROM to database");
  }
  screen.printLine("");
}

void reportFailedMove(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName,
                      const CommandOutcome& outcome) {
  Console& screen = run.console;
  printImageLead(screen, "ROM ", shortNames, baseName, ".rom");
  screen.printLine(pick(run, {" no se ha podido mover", " could not be moved"}));
  if (outcome.result == CommandResult::DifferentTargetExists) {
    screen.printLine(pick(run, {"Ya existe un fichero distinto con ese nombre en KNOW",
                                "A different file with that name already exists in KNOW folder"}));
  } else {
    screen.printLine(std::string(pick(run, {"Error del sistema: ", "System error: "})) +
                     platform::errorText(outcome.error));
  }
  screen.printLine("");
}

void printCount(Console& screen, unsigned count, const char* label) {
  screen.printNumber(count);
  screen.printLine(label);
}

// The record an image of inbox/ goes to know/ under; false for one that
// vanished, that no record knows or that only resembles one, each reported
// and the last two counted.
bool chooseImagesRecord(const RunState& run, const InboxScan& scan, const RomCatalogue& catalogue,
                        const HashFile& hashes, const InboxImage& image, RecordChoice& choice,
                        RenameCounts& counts) {
  const std::string& baseName = image.baseName;
  if (!image.present) {
    reportVanishedImage(run, scan.shortNames, baseName);
    return false;
  }
  choice = chooseRecord(catalogue, hashes.table, image.identity);
  if (choice.owner == ImageOwner::Unknown) {
    ++counts.unknown;
    reportUnknownImage(run, scan.shortNames, baseName);
    return false;
  }
  if (choice.owner == ImageOwner::Variant) {
    ++counts.unknown;
    reportVariant(run, scan.shortNames, baseName, trimNameField(recordAt(catalogue, choice.record).name));
    return false;
  }
  return true;
}

// The log and the hash file on the disk, and the run's files closed.
void closeRunFiles(TextFile& log, TextFile& imageList, HashFile& hashes) {
  syncLog(log);
  closeText(log, kSiteCloseLog);
  closeText(imageList, kSiteCloseImageList);
  syncHashFile(hashes);
  closeHashFile(hashes);
}

void printRenameCounts(const RunState& run, const RenameCounts& counts) {
  Console& screen = run.console;
  screen.setColour(kNormalColour);
  screen.printLine("");
  screen.printLine(pick(run, {"Proceso terminado", "Job done"}));
  printCount(screen, counts.renamed, pick(run, {"ROMS renombradas", "renamed ROMS"}));
  printCount(screen, counts.unknown, pick(run, {"ROMS desconocidas", "unknow ROMS"}));
  if (counts.notMoved > 0) printCount(screen, counts.notMoved, pick(run, {"ROMS no movidas", "ROMS not moved"}));
}

}  // namespace

unsigned runRenameRoms(const RunState& run, const InboxScan& scan) {
  Console& screen = run.console;
  RenameCounts counts;
  // A link in the place of a file that is appended to stops the run before
  // the first change.
  refuseAppendingThroughLink(kRenameLogPath, kSiteOpenLog);
  HashFile hashes{run.console};
  refuseHashFileThroughLink(hashes);
  // Best effort: an image that keeps its read-only mark still moves (a
  // rename needs no write permission on the file itself).
  (void)runCommand(AttribCommand{});

  RomCatalogue catalogue;
  loadCatalogue(catalogue, false);  // no record is added: no name index
  loadHashFile(hashes);
  TextFile imageList;
  openTextForReading(imageList, kImageListPath, kSiteOpenImageList);
  // Every image read once, whole, before any is judged: what is filed in
  // know/ is its record's before anything of inbox/ can be.
  std::vector<InboxImage> images = readInboxImages(scan.shortNames, imageList, {kSiteImageListEnd, kSiteReadImageList});
  learnFiledImages(catalogue, hashes, signaturesOf(images));
  TextFile log;
  openTextForAppending(log, kRenameLogPath, kSiteOpenLog);
  writeLogHeader(log, platform::localNow());

  for (const InboxImage& image : images) {
    const std::string& baseName = image.baseName;
    RecordChoice choice;
    if (!chooseImagesRecord(run, scan, catalogue, hashes, image, choice, counts)) continue;
    DatabaseRecord record = recordAt(catalogue, choice.record);
    std::string storedForm = trimNameField(record.name);
    // The record's line and the log's line are in their files before the
    // move and taken off again when the move fails.
    std::optional<HashLine> learned;
    if (choice.owner == ImageOwner::Learning) learned = lineFor(record, image.identity.hash);
    // Each path is one literal file name, whatever the catalogue name holds;
    // the image's file is the one the scan's short name stands for.
    MoveCommand move{"inbox\\" + baseName + ".rom", "know\\" + targetFileName(storedForm)};
    CommandOutcome moved = moveWithLines(log, hashes, learned, storedForm, move, scan.shortNames);
    if (moved.result != CommandResult::Done) {
      ++counts.notMoved;
      reportFailedMove(run, scan.shortNames, baseName, moved);
      continue;
    }
    screen.printFileSystemText(moved.movedLine);
    screen.endLine();
    ++counts.renamed;
    screen.printLine("");
  }
  closeRunFiles(log, imageList, hashes);

  printRenameCounts(run, counts);
  return counts.notMoved;
}

}  // namespace kartuvo

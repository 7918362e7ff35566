#include "auto_roms.h"

#include <unordered_map>

#include "auto_order.h"
#include "console.h"
#include "database_location.h"
#include "filed_image_learning.h"
#include "files.h"
#include "image_record.h"
#include "name_rules.h"
#include "names_file.h"
#include "notice.h"
#include "record_choice.h"
#include "sites.h"
#include "software_database.h"
#include "title_names.h"

namespace kartuvo {

namespace {

using namespace auto_sites;  // the location codes, sites.def

// What became of an image of inbox/ in this run.
enum class Fate {
  Vanished,     // no longer there when it was read
  Known,        // a record's image
  Waiting,      // not known: named from the software database, or left for -ADD
  LineRefused,  // a line of the names file for it was refused: left for -ADD
  Named,        // a record was added for it
};

struct AutoImage {
  InboxImage image;
  std::string realName;  // its file name in inbox/, in the file system's UTF-8
  Fate fate = Fate::Waiting;
};

struct AutoRun {
  const RunState& run;
  const ShortNameTable& shortNames;
  RomCatalogue catalogue;
  HashFile hashes;
  std::vector<AutoImage> images;
  bool prepared = false;
  unsigned named = 0;
};

std::string realFileName(const ShortNameTable& shortNames, const std::string& baseName) {
  std::string path = inboxFileForShortName(shortNames, baseName);
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name from the names file as a reason shows it: no byte of it a
// terminal control.
std::string quotedFileName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) quoted += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return quoted + "\"";
}

// Why a stored form cannot be given: a record holds the same name, or its
// target file is in know/ already. "" when it is free.
std::string whyTaken(const RomCatalogue& catalogue, const std::string& storedForm) {
  if (holdsSameName(catalogue, toNameField(storedForm))) return takenReason(storedForm);
  std::string target = hostFileOf("know\\" + targetFileName(storedForm));
  platform::PathKind kind = platform::PathKind::Missing;
  if (int error = platform::pathKind(target, kind)) failRunErrno(error, target, kSiteLookInKnow);
  if (kind != platform::PathKind::Missing) return quotedFileName(target) + " is there already";
  return std::string();
}

// "inbox/<real file name> => <the name as it reads>".
void addNamedImage(AutoRun& state, AutoImage& image, const std::string& storedForm) {
  if (!state.prepared) prepareToAddRecords(state.catalogue, state.hashes);
  state.prepared = true;
  addImageRecord(state.catalogue, state.hashes, image.image.identity, toNameField(storedForm));
  image.fate = Fate::Named;
  ++state.named;
  Console& screen = state.run.console;
  screen.printFileSystemText("inbox/" + image.realName + " => ");
  screen.printText(toDisplayForm(storedForm));
  screen.endLine();
}

// True when the image is a record's now: an earlier image of the run with
// the same bytes was named. -ADD's line says which record.
bool foundNow(AutoRun& state, AutoImage& image) {
  RecordChoice choice = chooseRecord(state.catalogue, state.hashes.table, image.image.identity);
  if (choice.owner != ImageOwner::Record && choice.owner != ImageOwner::Learning) return false;
  if (choice.owner == ImageOwner::Learning)
    (void)appendHashLine(state.hashes, lineFor(recordAt(state.catalogue, choice.record), image.image.identity.hash));
  printFoundRecord(state.run, state.catalogue, choice.record);
  image.fate = Fate::Known;
  return true;
}

// In inbox/ order, as -ADD judges them: the images the catalogue knows are
// told so (a record without its SHA-1 learns it), the others wait.
void judgeImages(AutoRun& state) {
  for (AutoImage& image : state.images) {
    if (!image.image.present) {
      image.fate = Fate::Vanished;
      reportVanishedImage(state.run, state.shortNames, image.image.baseName);
      continue;
    }
    (void)foundNow(state, image);
  }
}

// Why a line's name cannot be given ("" when it can): the line's own
// problem, a name an earlier line gave, or a name taken otherwise.
std::string whyLineNameRefused(const AutoRun& state, const NamesFileLine& line,
                               const std::unordered_map<std::uint32_t, unsigned>& lineOfRecord) {
  if (!line.problem.empty()) return line.problem;
  if (std::uint32_t holder = findSameName(state.catalogue, toNameField(line.name))) {
    auto given = lineOfRecord.find(holder);
    if (given != lineOfRecord.end())
      return quotedName(line.name) + " was given on line " + std::to_string(given->second);
  }
  return whyTaken(state.catalogue, line.name);
}

// The lines of the names file in file order; returns how many were refused.
unsigned nameFromFile(AutoRun& state, const std::string& namesFile, const std::vector<NamesFileLine>& lines) {
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < state.images.size(); ++i) {
    if (state.images[i].fate != Fate::Vanished) byName.emplace(state.images[i].realName, i);
  }
  std::unordered_map<std::size_t, const NamesFileLine*> namedBy;  // image -> the line that named it
  std::unordered_map<std::uint32_t, unsigned> lineOfRecord;        // record -> the line that gave it
  unsigned refused = 0;
  for (const NamesFileLine& line : lines) {
    auto refuse = [&](const std::string& why) {
      ++refused;
      tellWhy(state.run.console, namesFile + ":" + std::to_string(line.number) + ": " + why);
    };
    if (line.fileName.empty() && !line.problem.empty()) {
      refuse(line.problem);
      continue;
    }
    auto found = byName.find(line.fileName);
    if (found == byName.end()) {
      refuse(line.problem.empty() ? "no file " + quotedFileName(line.fileName) + " in inbox/" : line.problem);
      continue;
    }
    AutoImage& image = state.images[found->second];
    if (auto earlier = namedBy.find(found->second); earlier != namedBy.end()) {
      // The same line again changes nothing.
      if (line.problem.empty() && earlier->second->name == line.name) continue;
      refuse("line " + std::to_string(earlier->second->number) + " named " + quotedFileName(line.fileName) +
             " already, as " + quotedName(earlier->second->name));
      continue;
    }
    if (image.fate == Fate::Known) {
      RecordChoice choice = chooseRecord(state.catalogue, state.hashes.table, image.image.identity);
      refuse(quotedFileName(line.fileName) + " is already in the catalogue, as " +
             quotedName(trimNameField(recordAt(state.catalogue, choice.record).name)));
      continue;
    }
    std::string why = whyLineNameRefused(state, line, lineOfRecord);
    if (!why.empty()) {
      refuse(why);
      if (image.fate == Fate::Waiting) image.fate = Fate::LineRefused;
      continue;
    }
    // An image with the same bytes as one an earlier line named is that
    // record's now.
    RecordChoice choice = chooseRecord(state.catalogue, state.hashes.table, image.image.identity);
    if (choice.owner == ImageOwner::Record) {
      refuse(quotedFileName(line.fileName) + " is already in the catalogue, as " +
             quotedName(trimNameField(recordAt(state.catalogue, choice.record).name)));
      image.fate = Fate::Known;
      continue;
    }
    addNamedImage(state, image, line.name);
    namedBy.emplace(found->second, &line);
    lineOfRecord.emplace(state.catalogue.count, line.number);
  }
  return refused;
}

// The waiting images the software database knows, in -AUTO's order: each
// gets its title's first free name.
void nameFromDatabase(AutoRun& state, std::vector<const SoftwareEntry*>& entries, SoftwareDatabase& database) {
  bool anyWaiting = false;
  for (const AutoImage& image : state.images) anyWaiting = anyWaiting || image.fate == Fate::Waiting;
  // Read only when an image needs it, once.
  if (!anyWaiting) return;
  database = loadSoftwareDatabase(state.run.console);
  // Without a database every image is "not in" it: the user learns why.
  if (database.path.empty())
    tellWhy(state.run.console, "no MSX software database found (install openmsx-data, or set KARTUVO_SOFTWAREDB to "
                               "its softwaredb.xml)");
  for (std::size_t i = 0; i < state.images.size(); ++i) {
    if (state.images[i].fate == Fate::Waiting)
      entries[i] = findSoftware(database, state.images[i].image.identity.hash.sha1);
  }
  for (std::size_t i : autoNamingOrder(entries)) {
    AutoImage& image = state.images[i];
    if (foundNow(state, image)) continue;
    std::string name = freeTitleName(entries[i]->title, entries[i]->remark, [&](const std::string& storedForm) {
      return !whyTaken(state.catalogue, storedForm).empty();
    });
    addNamedImage(state, image, name);
  }
}

// "ROM <file> ... left for -ADD", in inbox/ order; returns how many.
unsigned reportLeftImages(AutoRun& state, const std::vector<const SoftwareEntry*>& entries) {
  Console& screen = state.run.console;
  unsigned left = 0;
  for (std::size_t i = 0; i < state.images.size(); ++i) {
    AutoImage& image = state.images[i];
    // The same bytes as an image named in this run: that record's.
    if ((image.fate == Fate::Waiting || image.fate == Fate::LineRefused) && foundNow(state, image)) continue;
    MessagePair why;
    if (image.fate == Fate::LineRefused)
      why = {" no ha recibido nombre del fichero de nombres; queda para -ADD",
             " got no name from the names file; left for -ADD"};
    else if (image.fate != Fate::Waiting)
      continue;
    else if (entries[i] == nullptr)
      why = {" no esta en la base de datos de software; queda para -ADD",
             " is not in the software database; left for -ADD"};
    else
      why = {" es un volcado defectuoso; queda para -ADD", " is a bad dump; left for -ADD"};
    ++left;
    printImageLead(screen, "ROM ", state.shortNames, image.image.baseName, ".rom");
    screen.printLine(pick(state.run, why));
  }
  return left;
}

void printCount(Console& screen, unsigned count, const char* label) {
  screen.printNumber(count);
  screen.printLine(label);
}

}  // namespace

AutoOutcome runAutoRoms(const RunState& run, const AutoOptions& options, InboxScan& scan) {
  AutoOutcome outcome;
  std::vector<NamesFileLine> lines;
  if (options.withNamesFile) lines = readNamesFile(options.namesFile);
  scan.keepsBaseNames = true;
  scan.writesNothing = options.dryRun;
  bool found = scanInbox(run, scan);
  outcome.records = scan.records;

  AutoRun state{run, scan.shortNames, {}, HashFile{run.console}, {}, false, 0};
  if (!found) {
    // No image: every line names a file that is not there.
    outcome.refusedLines = nameFromFile(state, options.namesFile, lines);
    return outcome;
  }
  state.catalogue.writesNothing = options.dryRun;
  state.hashes.writesNothing = options.dryRun;
  refuseHashFileThroughLink(state.hashes);
  loadCatalogue(state.catalogue);
  loadHashFile(state.hashes);
  // Every image read once, whole, before any is judged, so that the images
  // filed in know/ are their records' first.
  for (const std::string& baseName : scan.baseNames) {
    AutoImage image;
    image.image = readInboxImage(scan.shortNames, baseName);
    image.realName = realFileName(scan.shortNames, baseName);
    state.images.push_back(std::move(image));
  }
  std::vector<SignatureBytes> signatures;
  for (const AutoImage& image : state.images) {
    if (image.image.present) signatures.push_back(image.image.identity.signature);
  }
  learnFiledImages(state.catalogue, state.hashes, signatures);

  judgeImages(state);
  outcome.refusedLines = nameFromFile(state, options.namesFile, lines);
  std::vector<const SoftwareEntry*> entries(state.images.size(), nullptr);
  SoftwareDatabase database;
  nameFromDatabase(state, entries, database);
  unsigned left = reportLeftImages(state, entries);

  closeCatalogue(state.catalogue);
  syncHashFile(state.hashes);
  closeHashFile(state.hashes);
  outcome.records = state.catalogue.count;

  Console& screen = run.console;
  screen.setColour(kNormalColour);
  screen.printLine("");
  screen.printLine(pick(run, {"Proceso terminado", "Job done"}));
  printCount(screen, state.named, pick(run, {"ROMS nombradas", "named ROMS"}));
  printCount(screen, left, pick(run, {"ROMS pendientes para -ADD", "ROMS left for -ADD"}));
  return outcome;
}

}  // namespace kartuvo

#include "inbox_scan.h"

#include <cerrno>

#include "files.h"
#include "inbox_images.h"
#include "terminal.h"
#include "command_interpreter.h"
#include "console.h"
#include "rom_database.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace scan_sites;  // the location codes, sites.def

constexpr std::size_t kBaseNameColumns = 8;
constexpr const char* kInboxFolderName = "inbox";

// A file line of the listing holds the short base name in columns 1 to 8
// and more after it; headings and totals begin with a blank, "." entries
// with a dot, and short lines are neither.
bool namesAnImage(const std::string& line) {
  if (line.size() <= kBaseNameColumns) return false;
  return line[0] != ' ' && line[0] != '.';
}

void tellIfInboxIsNoFolder() {
  platform::PathKind kind = platform::PathKind::Missing;
  if (platform::pathKind(kInboxFolderName, kind) != 0) return;
  if (kind == platform::PathKind::Missing && !platform::isSymbolicLink(kInboxFolderName)) return;
  if (kind == platform::PathKind::Folder) return;
  std::string line = std::string("kartuvo: ") + kInboxFolderName + ": is not a folder\n";
  platform::writeStandardError(line.data(), line.size());
}

// Opening creates an empty database when there is none yet; a run that
// writes nothing counts a missing one as the empty one it would make.
std::uint64_t countRecords(bool writesNothing) {
  platform::PathKind kind = platform::PathKind::Missing;
  if (writesNothing && platform::pathKind(kDatabasePath, kind) == 0 && kind == platform::PathKind::Missing) return 0;
  RomDatabase db;
  if (writesNothing) openForReading(db, kDatabasePath, kSiteOpenDatabase);
  else open(db, kDatabasePath, kSiteOpenDatabase);
  std::uint64_t records = recordCount(db, kSiteCountRecords);
  close(db, kSiteCloseDatabase);
  return records;
}

// The lines of a listing kept in memory: it is written by the program with
// CR LF line ends and no byte that would end a line or the text early.
std::vector<std::string> listingLines(const std::string& listing) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < listing.size();) {
    std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) end = listing.size();
    lines.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The command interpreter lists inbox/ into system/temp.txt and fills the
// scan's short names; a run that writes nothing keeps the listing in memory.
void listInboxFolder(InboxScan& scan, std::string& listingInMemory) {
  CommandOutcome listed = scan.writesNothing ? listInbox(scan.shortNames, listingInMemory)
                                             : runCommand(ListingCommand{"system\\temp.txt"}, scan.shortNames);
  // A folder read that broke off is never the end of the folder.
  if (listed.result == CommandResult::FolderBrokenOff)
    failRun(ErrorNumber::PathFileAccessError, kSiteReadInbox, errnoCause(listed.error, kInboxFolderName));
  // Something else under the name (a file, a link to one or to nothing) is
  // taken as no inbox, and the user learns why no image was found.
  if (listed.result == CommandResult::SystemError && (listed.error == ENOENT || listed.error == ENOTDIR))
    tellIfInboxIsNoFolder();
  // A listing that could not be written is gone (never an old one in its
  // place): the scan stops where it would open it, with the report for the
  // missing file, and standard error tells why it could not be written.
  platform::PathKind listingKind;
  if (listed.result == CommandResult::SystemError && !scan.writesNothing &&
      platform::pathKind(platform::resolvePath(kListingPath), listingKind) == 0 &&
      listingKind == platform::PathKind::Missing)
    failRun(errorNumberForErrno(ENOENT, kListingPath), kSiteOpenListing, errnoCause(listed.error, kListingPath));
  if (listed.result == CommandResult::SystemError && listed.error != ENOENT && listed.error != ENOTDIR)
    scan.unreadableInbox = listed.error;
}

// Each line of the listing that names an image: its base name goes to the
// image list (none in a run that writes nothing) and, where the run keeps
// them, to the scan's own list; a dot shows it on the screen.
void takeImageLines(const RunState& run, Console& screen, InboxScan& scan, const std::string& listingInMemory) {
  const MessagePair kMaking = {"Creando base de datos con las ROMS a analizar", "Making database with ROMS to analitze"};
  scan.foundCount = 0;
  scan.baseNames.clear();
  auto take = [&](const std::string& line, TextFile* imageList) {
    if (!namesAnImage(line)) return;
    std::string listed = line.substr(0, kBaseNameColumns);
    if (imageList) writeTextLine(*imageList, listed, kSiteWriteImageList);
    if (scan.keepsBaseNames) scan.baseNames.push_back(imageBaseName(listed));
    screen.printText(".");
    ++scan.foundCount;
  };
  if (scan.writesNothing) {
    screen.printLine(pick(run, kMaking));
    for (const std::string& line : listingLines(listingInMemory)) take(line, nullptr);
    return;
  }
  // The images are known only through the listing just written: it is read
  // back line by line.
  TextFile listing;
  openTextForReading(listing, kListingPath, kSiteOpenListing);
  TextFile imageList;
  openTextForWriting(imageList, kImageListPath, kSiteOpenImageList);
  screen.printLine(pick(run, kMaking));
  while (!atEndOfFile(listing, kSiteListingEnd)) take(readTextLine(listing, kSiteReadListing), &imageList);
  closeText(imageList, kSiteCloseImageList);
  closeText(listing, kSiteCloseListing);
}

}  // namespace

bool scanInbox(const RunState& run, InboxScan& scan) {
  Console& screen = run.console;
  std::uint64_t records = countRecords(scan.writesNothing);
  scan.records = records;

  screen.clearScreen();
  screen.printLine(pick(run, {"Abriendo la base de datos ...", "Opening database ..."}));
  screen.printText(pick(run, {"ROMS en la base de datos:", "ROMS on database:"}));
  screen.printNumber(records);
  screen.endLine();
  screen.printLine(pick(run, {"Explorando el directorio INBOX ...", "Scanning INBOX folder ..."}));

  std::string listingInMemory;
  listInboxFolder(scan, listingInMemory);

  takeImageLines(run, screen, scan, listingInMemory);
  screen.printLine(" Ok");
  screen.printText(pick(run, {"Encontradas", "Found"}));
  screen.printNumber(scan.foundCount);
  screen.printLine("ROMS");

  if (scan.foundCount == 0) {
    screen.printLine(pick(run, {"No hay ninguna ROM valida en el directorio INBOX",
                                "Not found any valid ROM on INBOX folder"}));
    return false;
  }
  return true;
}

}  // namespace kartuvo

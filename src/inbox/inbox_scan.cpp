#include "inbox_scan.h"

#include <cerrno>

#include "files.h"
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

// The command interpreter lists inbox/ into system/temp.txt and fills the
// scan's short names.
void listInbox(InboxScan& scan) {
  CommandOutcome listed = runCommand(ListingCommand{"system\\temp.txt"}, scan.shortNames);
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
  if (listed.result == CommandResult::SystemError &&
      platform::pathKind(platform::resolvePath(kListingPath), listingKind) == 0 &&
      listingKind == platform::PathKind::Missing)
    failRun(errorNumberForErrno(ENOENT, kListingPath), kSiteOpenListing, errnoCause(listed.error, kListingPath));
  if (listed.result == CommandResult::SystemError && listed.error != ENOENT && listed.error != ENOTDIR)
    scan.unreadableInbox = listed.error;
}

}  // namespace

bool scanInbox(const RunState& run, InboxScan& scan) {
  Console& screen = run.console;
  // Opening creates an empty database when there is none yet.
  RomDatabase db;
  open(db, kDatabasePath, kSiteOpenDatabase);
  std::uint64_t records = recordCount(db, kSiteCountRecords);
  close(db, kSiteCloseDatabase);

  screen.clearScreen();
  screen.printLine(pick(run, {"Abriendo la base de datos ...", "Opening database ..."}));
  screen.printText(pick(run, {"ROMS en la base de datos:", "ROMS on database:"}));
  screen.printNumber(records);
  screen.endLine();
  screen.printLine(pick(run, {"Explorando el directorio INBOX ...", "Scanning INBOX folder ..."}));

  listInbox(scan);

  // The images are known only through the listing just written: it is read
  // back line by line, and each line that names an image goes to the list.
  TextFile listing;
  openTextForReading(listing, kListingPath, kSiteOpenListing);
  TextFile imageList;
  openTextForWriting(imageList, kImageListPath, kSiteOpenImageList);
  screen.printLine(pick(run, {"Creando base de datos con las ROMS a analizar",
                              "Making database with ROMS to analitze"}));
  scan.foundCount = 0;
  while (!atEndOfFile(listing, kSiteListingEnd)) {
    std::string line = readTextLine(listing, kSiteReadListing);
    if (!namesAnImage(line)) continue;
    writeTextLine(imageList, line.substr(0, kBaseNameColumns), kSiteWriteImageList);
    screen.printText(".");
    ++scan.foundCount;
  }
  screen.printLine(" Ok");
  screen.printText(pick(run, {"Encontradas", "Found"}));
  screen.printNumber(scan.foundCount);
  screen.printLine("ROMS");
  closeText(imageList, kSiteCloseImageList);
  closeText(listing, kSiteCloseListing);

  if (scan.foundCount == 0) {
    screen.printLine(pick(run, {"No hay ninguna ROM valida en el directorio INBOX",
                                "Not found any valid ROM on INBOX folder"}));
    return false;
  }
  return true;
}

}  // namespace kartuvo

#include "database_listing.h"

#include <vector>

#include "rom_database.h"
#include "console.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace listing_sites;  // the location codes, sites.def

constexpr const char* kListPath = "list.txt";

}  // namespace

void runDatabaseListing(const RunState& run) {
  Console& screen = run.console;
  screen.printLine(pick(run, {"Listado de ROMS en la base de datos", "Making ROMS database list"}));
  screen.printText(pick(run, {"Creando fichero ", "Making file "}));
  screen.setColour(kHighlightColour);
  screen.printText("LIST.TXT");
  screen.setColour(kNormalColour);
  screen.printText(" > ");

  // The database first: a missing system folder stops the run before
  // list.txt is touched.
  RomDatabase db;
  open(db, kDatabasePath, kSiteOpenDatabase);
  // list.txt is written beside the old one and renamed into place when it is
  // closed, so a run cut short leaves the old list whole.
  TextFile list;
  openTextForWriting(list, kListPath, kSiteOpenList);
  // The records as the file holds them, read once; each name is taken from
  // its place in them.
  std::vector<unsigned char> records = readAllRecordBytes(db, kSiteReadDatabase);
  for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
    screen.printText(".");
    std::string_view field(reinterpret_cast<const char*>(records.data() + at + kSignatureSize), kNameSize);
    writeTextLine(list, toDisplayForm(trimBlanks(field)), kSiteWriteLine);
  }
  closeText(list, kSiteCloseList);
  close(db, kSiteCloseDatabase);
  screen.printLine(" Ok");
}

}  // namespace kartuvo

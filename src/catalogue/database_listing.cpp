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
  Console& screen = console();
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
  std::vector<DatabaseRecord> records = readAllRecords(db, kSiteReadDatabase);
  for (const DatabaseRecord& record : records) {
    screen.printText(".");
    writeTextLine(list, toDisplayForm(trimNameField(record.name)), kSiteWriteLine);
  }
  closeText(list, kSiteCloseList);
  close(db, kSiteCloseDatabase);
  screen.printLine(" Ok");
}

}  // namespace kartuvo

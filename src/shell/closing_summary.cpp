/*
 * Prints the banner and credits that end a run, then one line with the record count, which comes
 * from the caller or from a short open, count and close of the database.
 */
#include "closing_summary.h"

#include "rom_database.h"
#include "console.h"
#include "sites.h"

namespace kartuvo {

namespace {
using namespace summary_sites;  // the location codes, sites.def
}  // namespace

void printClosingSummary(const RunState& run, std::optional<std::uint64_t> records) {
  Console& screen = run.console;
  for (int i = 0; i < 3; ++i) screen.printLine("");
  screen.printLine("Kartuvo 1.4.b.   (11/12/2000)");
  screen.printLine("MSX cartridge ROM catalogue keeper");
  screen.printLine("Free software under the MIT licence");
  screen.printLine("Kartuvo developers");
  screen.printLine("");
  std::uint64_t count = 0;
  if (records) {
    count = *records;
  } else {
    RomDatabase db;
    // Each step has its own site, so a failure report tells opening, counting and closing apart.
    open(db, kDatabasePath, kSiteOpen);
    count = recordCount(db, kSiteCount);
    close(db, kSiteClose);
  }
  screen.printText(pick(run, {"ROMS en la base de datos:", "ROMS on database:"}));
  screen.printNumber(count);
  screen.endLine();
}

}  // namespace kartuvo

// -RENAME run in the process on a console of its own: known images moved
// into know/ and logged, unknown ones and variants left in inbox/, a move
// that finds a different file in its place taken back.
#include "rename_roms.h"

#include <gtest/gtest.h>

#include "inbox_scan.h"
#include "support/in_process.h"
#include "support/rom_images.h"

namespace kartuvo::testing {
namespace {

const std::string kLogHeaderStart = " \r\n \r\n \r\nKARTUVO log file   ";
constexpr std::size_t kStampSize = 21;  // mm-dd-yyyy   hh:mm:ss

// The log's lines after the header of the one run, its stamp passed over.
std::string loggedNames(const std::string& log) {
  if (log.compare(0, kLogHeaderStart.size(), kLogHeaderStart) != 0) return "no header: " + log;
  std::string rest = log.substr(kLogHeaderStart.size() + kStampSize);
  if (rest.compare(0, 5, "\r\n \r\n") != 0) return "no blank line: " + log;
  return rest.substr(5);
}

TEST(RenameRomsInProcess, MovesKnownImagesAndLeavesTheOthers) {
  const std::string alpha = imageBytes(16384, 1);
  const std::string unknown = imageBytes(8192, 2);
  const std::string theirs = imageBytes(16384, 3);
  // Its record's signature, other bytes than the image the record holds.
  const std::string variant = imageWithSignature(16384, 4, signatureOf(theirs));
  const std::string database = record(signatureOf(alpha), "Alpha~1~") + record(signatureOf(theirs), "Theirs");
  const std::string theirLine = hashLine(theirs, "Theirs");
  struct Case {
    const char* what;
    const char* inKnow;  // a different file already named Alpha~1~.rom in know/, or none
    std::string lines;   // what is printed for A.ROM
    std::string counts;
    unsigned notMoved;
  } cases[] = {
      {"the known image moves", nullptr, "inbox/a.rom => know/Alpha~1~.rom [ok]\n\n",
       " 1 renamed ROMS\n 2 unknow ROMS\n", 0},
      {"a different file in its place", "other",
       "ROM A.rom could not be moved\nA different file with that name already exists in KNOW folder\n\n",
       " 0 renamed ROMS\n 2 unknow ROMS\n 1 ROMS not moved\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessRun in(Language::English);
    in.dir().makeFolder("system");
    in.dir().makeFolder("know");
    putImage(in.dir(), "a.rom", alpha);
    putImage(in.dir(), "b.rom", unknown);
    putImage(in.dir(), "c.rom", variant);
    if (c.inKnow) in.dir().write("know/Alpha~1~.rom", c.inKnow);
    in.dir().write("system/msx.dat", database);
    in.dir().write("system/hashes.txt", theirLine);

    InboxScan scan;
    ASSERT_TRUE(scanInbox(in.run, scan));
    EXPECT_EQ(runRenameRoms(in.run, scan), c.notMoved);

    const bool moved = c.inKnow == nullptr;
    EXPECT_EQ(in.shown(), crlf(scanScreen(true, 2, 3) + c.lines +
                               "ROM B.rom unknow\nUse KARTUVO -ADD to add ROM to database\n\n"
                               "ROM C.rom resembles Theirs but differs\nUse KARTUVO -ADD to add ROM to database\n\n"
                               "\nJob done\n" + c.counts));
    EXPECT_EQ(loggedNames(in.dir().read("knowroms.txt")), moved ? "Alpha (1)\r\n" : "");
    // The record learns the SHA-1 of the image it moves, and only then.
    EXPECT_EQ(in.dir().read("system/hashes.txt"), theirLine + (moved ? hashLine(alpha, "Alpha~1~") : ""));
    EXPECT_EQ(in.dir().read("know/Alpha~1~.rom"), moved ? alpha : c.inKnow);
    EXPECT_EQ(in.dir().exists("inbox/a.rom"), !moved);
    EXPECT_EQ(in.dir().read("inbox/b.rom"), unknown);
    EXPECT_EQ(in.dir().read("inbox/c.rom"), variant);
    EXPECT_EQ(in.dir().read("system/msx.dat"), database);
  }
}

}  // namespace
}  // namespace kartuvo::testing

// The move of a known image with its lines: both lines in their files after
// a move that is done, neither after one that is not.
#include "logged_move.h"

#include <gtest/gtest.h>

#include "console.h"
#include "image_hash.h"
#include "name_rules.h"
#include "rename_log.h"
#include "support/e2e.h"

namespace kartuvo {
namespace {

using testing::InTempFolder;

// A line from before the move, so that taking back the new line can be seen to leave older ones
// alone.
const std::string kLogBefore = "old line\r\n";

// Built from the same five bytes that the cases write as inbox/GAME1.rom. Its signature differs
// from the blank one of the earlier line, so a lookup cannot confuse the two.
HashLine learnedLine() {
  HashLine line;
  line.hash = platform::hashBytes("image", 5);
  line.signature.fill(0x11);
  line.nameField = toNameField("Game_One");
  return line;
}

// Runs each case in a fresh folder with the real log and hash file, then compares the files, the
// table in memory and both image folders with what the move's result calls for.
TEST(MoveWithLines, BothLinesStayOnlyWithAMoveThatIsDone) {
  struct Case {
    const char* what;
    bool learns;
    const char* inKnow;  // a file already in know/ under the target name, or none
    bool imageThere;
    CommandResult result;
  } cases[] = {
      {"a done move keeps the log's line", false, nullptr, true, CommandResult::Done},
      {"a done move keeps the learned line too", true, nullptr, true, CommandResult::Done},
      {"a byte-identical file in know/: the move is done", true, "image", true, CommandResult::Done},
      {"a different file in know/: both lines come off", true, "other", true, CommandResult::DifferentTargetExists},
      {"the image went away: both lines come off", true, nullptr, false, CommandResult::SystemError},
      {"a failed move without a learned line", false, "other", true, CommandResult::DifferentTargetExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempFolder here;
    here.dir.makeFolder("system");
    here.dir.makeFolder("inbox");
    here.dir.makeFolder("know");
    if (c.imageThere) here.dir.write("inbox/GAME1.rom", "image");
    if (c.inKnow) here.dir.write("know/Game_One.rom", c.inKnow);
    here.dir.write("knowroms.txt", kLogBefore);
    // Taking back the learned line must cut the file to just this one.
    const HashLine earlier{platform::hashBytes("earlier", 7), SignatureBytes{}, toNameField("Earlier")};
    here.dir.write("system/hashes.txt", formatHashLine(earlier));

    Console screen({.read = false});
    HashFile hashes{screen};
    loadHashFile(hashes);
    TextFile log;
    openTextForAppending(log, kRenameLogPath, {});
    std::optional<HashLine> learned;
    if (c.learns) learned = learnedLine();
    CommandOutcome outcome =
        moveWithLines(log, hashes, learned, "Game_One", MoveCommand{"inbox\\GAME1.rom", "know\\Game_One.rom"},
                      ShortNameTable{});
    closeText(log, {});
    // Both files are closed before they are read back, so the checks see what a finished run
    // leaves on disk.
    closeHashFile(hashes);

    EXPECT_EQ(outcome.result, c.result);
    const bool done = c.result == CommandResult::Done;
    // The stored form "Game_One" stands in the log as "Game One", its underscore turned into a
    // blank.
    EXPECT_EQ(here.dir.read("knowroms.txt"), kLogBefore + (done ? "Game One\r\n" : ""));
    std::string hashLines = formatHashLine(earlier);
    if (done && c.learns) hashLines += formatHashLine(learnedLine());
    EXPECT_EQ(here.dir.read("system/hashes.txt"), hashLines);
    // The table in memory has to agree with the file: a line taken back must no longer be found by
    // a lookup either.
    const HashLine* line = findHashLine(hashes.table, learnedLine().signature, learnedLine().nameField);
    EXPECT_EQ(line != nullptr, done && c.learns);
    // A done move empties the place in inbox/ even when know/ already held the same bytes; a
    // failed one leaves the image where it was.
    EXPECT_EQ(here.dir.exists("inbox/GAME1.rom"), c.imageThere && !done);
    if (done) {
      EXPECT_EQ(here.dir.read("know/Game_One.rom"), "image");
    } else if (c.inKnow) {
      // A different file under the target name must come through the failed move unchanged.
      EXPECT_EQ(here.dir.read("know/Game_One.rom"), c.inKnow);
    }
  }
}

}  // namespace
}  // namespace kartuvo

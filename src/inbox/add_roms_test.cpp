// -ADD run in the process on a console of its own: the answers name, skip,
// refuse and stop; what the run prints and what the catalogue keeps.
#include "add_roms.h"

#include <gtest/gtest.h>

#include "inbox_scan.h"
#include "line_input.h"
#include "support/in_process.h"
#include "support/rom_images.h"

namespace kartuvo::testing {
namespace {

// The question for an image that resembles no record and gets no name suggestion; a variant or a
// suggestion would print other text. Pass the name in upper case, as the run shows game1.rom as
// GAME1.
std::string notice(const std::string& baseName) {
  return "The ROM " + baseName + " is not found in database\nType a new name or press ENTER to skip\nROM name? \n";
}

// The empty last line is printed too. The reason naming the holder goes to standard error, so it
// is compared apart from this text.
const char* kDuplicate = "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n";

// Each case's answers are used up in order, one per question. In the third, "Known" is refused for
// GAME1, "First" names it at the second asking, and the empty line skips GAME2: three answers, two
// images.
TEST(AddRomsInProcess, AnswersNameSkipRefuseAndStop) {
  const std::string known = imageBytes(8192, 1);
  const std::string first = imageBytes(16384, 2);
  const std::string second = imageBytes(16384, 3);
  const std::string old = record(signatureOf(known), "Known");
  struct Case {
    const char* what;
    std::string answers;
    std::string dialogue;  // what follows the scan for GAME1 and GAME2
    std::string added;     // the records appended
    std::string hashes;    // the lines after the known record's
    std::string reasons;   // standard error
  } cases[] = {
      {"both named", "First Game\r\nSecond\r\n", notice("GAME1") + notice("GAME2"),
       record(signatureOf(first), "First_Game") + record(signatureOf(second), "Second"),
       hashLine(first, "First_Game") + hashLine(second, "Second"), ""},
      {"ENTER skips an image", "\r\nSecond\r\n", notice("GAME1") + notice("GAME2"),
       record(signatureOf(second), "Second"), hashLine(second, "Second"), ""},
      {"a taken name is asked again", "Known\r\nFirst\r\n\r\n",
       notice("GAME1") + kDuplicate + notice("GAME1") + notice("GAME2"), record(signatureOf(first), "First"),
       hashLine(first, "First"), "kartuvo: \"Known\" is already in the catalogue\n"},
      {"a name given earlier in the run is taken too", "First\r\nFirst\r\nOther\r\n",
       notice("GAME1") + notice("GAME2") + kDuplicate + notice("GAME2"),
       record(signatureOf(first), "First") + record(signatureOf(second), "Other"),
       hashLine(first, "First") + hashLine(second, "Other"), "kartuvo: \"First\" is already in the catalogue\n"},
      {"the exit word stops at once", "!q\r\n", notice("GAME1"), "", "", ""},
  };
  // Each case gets its own run and files, so a name given in one is not taken in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessRun in(Language::English, c.answers);
    in.dir().makeFolder("system");
    putImage(in.dir(), "game0.rom", known);
    putImage(in.dir(), "game1.rom", first);
    putImage(in.dir(), "game2.rom", second);
    // No hashes.txt is written here, so the known record has no SHA-1 yet and learns it from
    // game0.rom.
    in.dir().write("system/msx.dat", old);

    InboxScan scan;
    // The scan must come first: runAddRoms reads the image list and short names it leaves.
    ASSERT_TRUE(scanInbox(in.run, scan));
    ::testing::internal::CaptureStderr();
    runAddRoms(in.run, scan);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.reasons);

    // game0.rom is found without a question, so the dialogue starts at GAME1.
    EXPECT_EQ(in.shown(), crlf(scanScreen(true, 1, 3) + "Known found ...\n" + c.dialogue + "\nJob done\n"));
    EXPECT_EQ(in.dir().read("system/msx.dat"), old + c.added);
    // The known record's line is there even after the exit word, since game0.rom is judged before
    // the first question.
    EXPECT_EQ(in.dir().read("system/hashes.txt"), hashLine(known, "Known") + c.hashes);
    // An answer left over would mean that a question was not asked.
    EXPECT_EQ(countUnusedAnswerLines(in.screen).lines, 0u);
  }
}

TEST(AddRomsInProcess, SpeaksSpanish) {
  InProcessRun in(Language::Spanish, "Juego\r\n");
  in.dir().makeFolder("system");
  const std::string image = imageBytes(16384, 4);
  putImage(in.dir(), "juego.rom", image);
  in.dir().write("system/msx.dat", "");
  InboxScan scan;
  ASSERT_TRUE(scanInbox(in.run, scan));
  runAddRoms(in.run, scan);
  // The space before the question mark belongs to the Spanish prompt; the English one has none.
  EXPECT_EQ(in.shown(), crlf(scanScreen(false, 0, 1) +
                             "La ROM JUEGO no se encuentra en la base de datos\n"
                             "Dale un nombre o presiona ENTER para seguir\nNombre de la ROM ? \n\nProceso terminado\n"));
  // The record keeps the case of the typed answer, not the JUEGO of the notice.
  EXPECT_EQ(in.dir().read("system/msx.dat"), record(signatureOf(image), "Juego"));
}

}  // namespace
}  // namespace kartuvo::testing

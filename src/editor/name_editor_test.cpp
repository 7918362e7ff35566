// -EDIT run in the process on a console of its own: the search, the rename
// of each match with the image filed under its name, and the answers that
// keep a name or are refused.
#include "name_editor.h"

#include <gtest/gtest.h>

#include "support/in_process.h"
#include "support/rom_images.h"

namespace kartuvo::testing {
namespace {

const std::string kSearchPrompt = "\nInput ROM's name to edit   ( !q to exit )\n> \n";
std::string request(const std::string& name) {
  return "\nType a new ROM name for " + name + "or press ENTER to continue without rename ROM\n> \n";
}
const std::string kDuplicate =
    "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n";

TEST(NameEditorInProcess, RenamesEachMatchAndItsFiledImage) {
  const std::string image = imageBytes(16384, 1);
  const std::string other = imageBytes(16384, 2);
  const std::string records = record(signatureOf(image), "Old_One") + record(signatureOf(other), "Old_Two") +
                              record(signatureOf(other), "Kept");
  struct Case {
    const char* what;
    std::string answers;   // after the search text "old"
    std::string dialogue;  // from the first request on: a match's dot before its request
    std::string names[2];  // the first two records' names after the run
    bool imageRenamed;
    std::string reasons;
  } cases[] = {
      {"both renamed, the filed image with its record", "New\r\nOther\r\n",
       request("Old_One") + "know/Old_One.rom => know/New.rom [ok]\n\nSearching ." + request("Old_Two") +
           "\nSearching .",
       {"New", "Other"}, true, ""},
      {"ENTER keeps a name", "\r\n\r\n", request("Old_One") + "\nSearching ." + request("Old_Two") + "\nSearching .",
       {"Old_One", "Old_Two"}, false, ""},
      {"a name of another record is asked again", "Kept\r\n\r\n\r\n",
       request("Old_One") + kDuplicate + request("Old_One") + "\nSearching ." + request("Old_Two") +
           "\nSearching .",
       {"Old_One", "Old_Two"}, false, "kartuvo: \"Kept\" is already in the catalogue\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InProcessRun in(Language::English, "old\r\n" + c.answers);
    in.dir().makeFolder("system");
    in.dir().makeFolder("know");
    in.dir().write("know/Old_One.rom", image);
    in.dir().write("system/msx.dat", records);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runNameEditor(in.run), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.reasons);

    EXPECT_EQ(in.shown(), crlf("ROMS on database: 3 \n" + kSearchPrompt + "\nSearching ." + c.dialogue + "\n\nDone\n"));
    EXPECT_EQ(in.dir().read("system/msx.dat"), record(signatureOf(image), c.names[0]) +
                                                   record(signatureOf(other), c.names[1]) +
                                                   record(signatureOf(other), "Kept"));
    // A renamed record whose image is filed learns its SHA-1, under the new
    // name; a record that keeps its name learns nothing here.
    EXPECT_EQ(in.dir().read("system/hashes.txt"), c.imageRenamed ? hashLine(image, "New") : "");
    EXPECT_EQ(in.dir().exists("know/Old_One.rom"), !c.imageRenamed);
    EXPECT_EQ(in.dir().read(c.imageRenamed ? "know/New.rom" : "know/Old_One.rom"), image);
  }
}

}  // namespace
}  // namespace kartuvo::testing

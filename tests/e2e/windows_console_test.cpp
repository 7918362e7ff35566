// The Windows build in a Windows console: kartuvo.exe under Wine on a
// pseudo-terminal, where Wine gives it a console and draws that console on
// the terminal. The keys the test types reach the program as console key
// events (Home, End, Insert, Delete, the arrows, Ctrl+C), and the console's
// attributes come back as the terminal's colours. The screen bytes are
// Wine's drawing, not the program's, so the cases judge what was stored and
// what was shown. They run only among the cases under Wine (tests/wine.cmake).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

constexpr const char* kRenameHint = "or press ENTER to continue without rename ROM";
constexpr const char* kNever = "\x01\x02 text the program never prints";

// `kartuvo.exe -EDIT` over a one-record database named "Old", at its rename
// prompt for that record.
struct EditInAWindowsConsole {
  TempDir dir;
  std::string before;
  std::unique_ptr<PtySession> session;

  explicit EditInAWindowsConsole(const std::map<std::string, std::string>& env = {}) {
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", databaseBytes({"Old"}));
    before = dir.read("system/msx.dat");
    PtyOptions options;
    options.windowsConsole = true;
    options.env = env;
    session = std::make_unique<PtySession>(dir, std::vector<std::string>{"-EDIT"}, options);
  }

  // Wine's console drops the keys typed while the program is between two
  // prompts, its line mode still on: keys are typed only once a prompt is
  // drawn, and after a moment for the program to take the keyboard.
  bool atPrompt(const std::string& text) {
    if (!session->waitFor(text, 20000)) return false;
    std::size_t after = session->screen.find(text);
    for (int waits = 0; session->screen.find('>', after) == std::string::npos; ++waits) {
      if (waits == 100) return false;
      session->waitFor(kNever, 100);
    }
    session->waitFor(kNever, 1000);
    return true;
  }

  bool atRenamePrompt() {
    if (!atPrompt("( !q to exit )")) return false;
    session->send("old\r");
    return atPrompt(kRenameHint);
  }

  std::string storedName() const { return dir.read("system/msx.dat").substr(64, 48); }
};

std::string nameField(const std::string& name) {
  std::string field = name;
  field.resize(48, ' ');
  return field;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!windowsBuildUnderWine()) GTEST_SKIP() << "runs the Windows build under Wine only (tests/wine.cmake)";
  }
};

TEST_F(WindowsConsole, EditingKeysReachTheLineEditor) {
  EditInAWindowsConsole edit;
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  // Overwriting at first: x becomes c; Home and Delete take the a away,
  // Insert puts it back in front; End (overwriting again), then e and a
  // word after a blank; Ctrl+Left goes back to that word's start, where X
  // takes the f's place, and Ctrl+Right past it to the end. The blank is
  // stored as "_", as the name rules store it.
  edit.session->send("abxd\x1b[D\x1b[Dc\x1b[H\x1b[3~\x1b[2~a\x1b[Fe fg\x1b[1;5DX\x1b[1;5Ch\r");
  EXPECT_EQ(edit.session->waitExit(20000), 0) << lf(edit.session->screen);
  EXPECT_EQ(edit.storedName(), nameField("abcde_Xgh"));
}

TEST_F(WindowsConsole, CtrlCAtAPromptBreaksOffTheRun) {
  EditInAWindowsConsole edit;
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  edit.session->send("abc\x03");
  ASSERT_TRUE(edit.session->waitFor("Hit any key to return to system", 10000)) << lf(edit.session->screen);
  EXPECT_NE(edit.session->screen.find("*Break*"), std::string::npos) << lf(edit.session->screen);
  // Keys typed before the report waits are dropped: a key until it ends.
  int status = -1;
  for (int tries = 0; tries < 100 && status == -1; ++tries) {
    edit.session->send("x");
    status = edit.session->waitExit(200);
  }
  EXPECT_EQ(status, 130);
  EXPECT_EQ(edit.dir.read("system/msx.dat"), edit.before);
}

// The Up arrow of a Windows console at -ADD's prompt puts the title the
// software database (read with XmlLite) gives the image into the answer;
// at -EDIT's prompt, which offers no name, it changes nothing.
TEST_F(WindowsConsole, UpPutsTheSoftwareDatabasesTitleIntoTheAnswer) {
  TempDir dir;
  dir.makeCatalogue(true);
  std::string image(16384, '\x5a');
  for (std::size_t i = 0; i < image.size(); i += 7) image[i] = static_cast<char>(i / 7);
  dir.makeFolder("inbox");
  dir.write("inbox/game.rom", image);
  dir.write("db.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<softwaredb>\n<software><title>Knightmare</title>"
                      "<company>Konami</company><year>1986</year><country>Japan</country><dump><rom><hash>" +
                          sha1Hex(image) + "</hash></rom></dump></software>\n</softwaredb>\n");
  PtyOptions options;
  options.windowsConsole = true;
  options.env = {{"KARTUVO_SOFTWAREDB", "db.xml"}};
  PtySession session(dir, {"-ADD"}, options);
  ASSERT_TRUE(session.waitFor("ROM name?", 20000)) << lf(session.screen);
  EXPECT_NE(session.screen.find("Software database: Knightmare (Konami, 1986, Japan)"), std::string::npos)
      << lf(session.screen);
  session.waitFor(kNever, 1000);  // the program takes the keyboard
  session.send("\x1b[A\r");
  EXPECT_EQ(session.waitExit(20000), 0) << lf(session.screen);
  EXPECT_EQ(dir.read("system/msx.dat").substr(64), nameField("Knightmare"));

  EditInAWindowsConsole edit;
  ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
  edit.session->send("ab\x1b[A\r");
  EXPECT_EQ(edit.session->waitExit(20000), 0) << lf(edit.session->screen);
  EXPECT_EQ(edit.storedName(), nameField("ab"));
}

// The highlighted name is colour 15, which Wine draws as bright white; with
// NO_COLOR the console's attributes are never changed.
TEST_F(WindowsConsole, TheHighlightIsBrightWhiteUnlessColoursAreOff) {
  for (bool coloured : {true, false}) {
    SCOPED_TRACE(coloured ? "colours" : "NO_COLOR=1");
    EditInAWindowsConsole edit(coloured ? std::map<std::string, std::string>{}
                                        : std::map<std::string, std::string>{{"NO_COLOR", "1"}});
    ASSERT_TRUE(edit.atRenamePrompt()) << lf(edit.session->screen);
    EXPECT_EQ(edit.session->screen.find("\x1b[97mOld") != std::string::npos, coloured) << lf(edit.session->screen);
    EXPECT_EQ(edit.session->screen.find("\x1b[97m") != std::string::npos, coloured);
    edit.session->send("\r");
    EXPECT_EQ(edit.session->waitExit(20000), 0);
    EXPECT_EQ(edit.dir.read("system/msx.dat"), edit.before);
  }
}

// In a Windows console too, the lines on standard error come under the
// report before its key wait, and the key ends the run.
TEST_F(WindowsConsole, TheReportsLinesComeBeforeItsKeyWait) {
  TempDir dir;
  dir.makeFolder("system");
  PtyOptions options;
  options.windowsConsole = true;
  PtySession session(dir, {"-LIST"}, options);
  ASSERT_TRUE(session.waitFor("Hit any key to return to system", 20000)) << lf(session.screen);
  std::size_t report = session.screen.find("File not found in module KARTUVO");
  std::size_t cause = session.screen.find("kartuvo: system/lang.dat: ");
  std::size_t hint = session.screen.find("kartuvo: this folder is not a Kartuvo catalogue yet");
  std::size_t wait = session.screen.find("Hit any key to return to system");
  ASSERT_NE(report, std::string::npos) << lf(session.screen);
  ASSERT_NE(cause, std::string::npos) << lf(session.screen);
  ASSERT_NE(hint, std::string::npos) << lf(session.screen);
  EXPECT_LT(report, cause);
  EXPECT_LT(cause, hint);
  EXPECT_LT(hint, wait);
  int status = -1;
  for (int tries = 0; tries < 100 && status == -1; ++tries) {
    session.send("x");
    status = session.waitExit(200);
  }
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace kartuvo::testing

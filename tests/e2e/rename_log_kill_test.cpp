// The rename log after a kill at each step of a move: every image in know/
// has its line, whatever the moment. Only the image whose move the kill
// stopped may have its line without being in know/ (its line is in the
// file before the move starts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

std::vector<std::string> namesLogged(const std::string& log) {
  // The lines after the header's blank line below the stamp.
  std::size_t stamp = log.find("KARTUVO log file   ");
  if (stamp == std::string::npos) return {};
  std::size_t at = log.find("\r\n \r\n", stamp);
  if (at == std::string::npos) return {};
  at += 5;
  std::vector<std::string> names;
  while (at < log.size()) {
    std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) {
      names.push_back("(cut) " + log.substr(at));
      break;
    }
    names.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  return names;
}

TEST(RenameLogKill, EveryImageInKnowHasItsLine) {
  const struct {
    const char* kill;
    std::vector<std::string> logged;
    std::vector<bool> moved;  // Alpha, Beta
  } cases[] = {
      {"write@knowroms.txt#2=KILL", {}, {false, false}},         // Alpha's line not yet written
      {"rename@know/Alpha#1=KILL", {"Alpha"}, {false, false}},   // the move about to start
      {"write@knowroms.txt#3=KILL", {"Alpha"}, {true, false}},   // Alpha moved, Beta's line next
      {"rename@know/Beta#1=KILL", {"Alpha", "Beta"}, {true, false}},
      // The one flush of the log, once every move is done.
      {"sync@knowroms.txt#1=KILL", {"Alpha", "Beta"}, {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kill);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    const std::string images[] = {imageBytes(16384, 1), imageBytes(16384, 2)};
    putImage(dir, "a.rom", images[0]);
    putImage(dir, "b.rom", images[1]);
    dir.write("system/msx.dat", record(signatureOf(images[0]), "Alpha") + record(signatureOf(images[1]), "Beta"));
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = c.kill;
    RunResult run = runKartuvo(dir, {"-RENAME"}, options);
    EXPECT_EQ(run.status, 128 + 9);
    EXPECT_EQ(namesLogged(dir.read("knowroms.txt")), c.logged);
    const char* know[] = {"know/Alpha.rom", "know/Beta.rom"};
    const char* inbox[] = {"inbox/a.rom", "inbox/b.rom"};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(dir.read(c.moved[i] ? know[i] : inbox[i]), images[i]) << know[i];
      EXPECT_EQ(dir.exists(c.moved[i] ? inbox[i] : know[i]), false) << know[i];
    }
  }
}

// The line of a move that fails is taken off again; when even that fails the
// run stops with the report, rather than go on with a log that names an image
// that was not moved.
TEST(RenameLogKill, TheLineOfAFailedMoveIsTakenBack) {
  for (const char* faults : {"", "truncate@knowroms.txt=EIO"}) {
    SCOPED_TRACE(faults);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    const std::string images[] = {imageBytes(16384, 1), imageBytes(16384, 2)};
    putImage(dir, "a.rom", images[0]);
    putImage(dir, "b.rom", images[1]);
    dir.write("know/Alpha.rom", "another file");
    dir.write("system/msx.dat", record(signatureOf(images[0]), "Alpha") + record(signatureOf(images[1]), "Beta"));
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = faults;
    RunResult run = runKartuvo(dir, {"-RENAME"}, options);
    EXPECT_EQ(run.status, 1);
    if (*faults == 0) {
      EXPECT_EQ(namesLogged(dir.read("knowroms.txt")), std::vector<std::string>{"Beta"});
      EXPECT_EQ(dir.read("know/Beta.rom"), images[1]);
    } else {
      EXPECT_NE(run.out.find(fatalReport("Device I/O error", "0306:0007")), std::string::npos) << lf(run.out);
      EXPECT_EQ(dir.read("inbox/b.rom"), images[1]);
    }
    EXPECT_EQ(dir.read("know/Alpha.rom"), "another file");
    EXPECT_EQ(dir.read("inbox/a.rom"), images[0]);
  }
}

}  // namespace
}  // namespace kartuvo::testing

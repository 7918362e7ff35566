// Things other than regular files where the program expects one: a FIFO, a
// device, a socket. Each is reported like a folder in that place ("Path/File
// access error") and never waited on; a symbolic link to a regular file is
// followed as always.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

enum class Odd { Fifo, DeviceLink, Socket };

void plant(const TempDir& dir, const std::string& relative, Odd kind) {
  ::unlink(dir.at(relative).c_str());
  switch (kind) {
    case Odd::Fifo: ASSERT_EQ(::mkfifo(dir.at(relative).c_str(), 0666), 0); break;
    case Odd::DeviceLink:
      // A zero device of the test's own (not /dev/zero itself, which a
      // program that replaces what a link leads to would replace), reached
      // through a link as a device would be.
      if (::mknod(dir.at("zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
        GTEST_SKIP() << "making a device node needs root";
      ASSERT_EQ(::symlink(dir.at("zero").c_str(), dir.at(relative).c_str()), 0);
      break;
    case Odd::Socket: {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::string path = dir.at(relative);
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(fd);  // the socket file stays
      break;
    }
  }
}

bool isFileOfKind(const TempDir& dir, const std::string& relative, Odd kind) {
  struct stat st;
  if (::lstat(dir.at(relative).c_str(), &st) != 0) return false;
  switch (kind) {
    case Odd::Fifo: return S_ISFIFO(st.st_mode);
    case Odd::DeviceLink: return S_ISLNK(st.st_mode);
    case Odd::Socket: return S_ISSOCK(st.st_mode);
  }
  return false;
}

const std::string kImage = imageBytes(16384, 1);

struct OddCase {
  const char* label;
  const char* file;     // the file that is not a regular one
  Odd kind;
  const char* command;
  bool scanned;         // the scan's screen comes before the report
  const char* site;
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.label; }

class OddFileInPlace : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddFileInPlace, IsReportedAsAFolderWouldBeNeverWaitedOn) {
  const OddCase& c = GetParam();
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  putImage(dir, "a.rom", kImage);
  std::string database = record(signatureOf(kImage), "Alpha");
  dir.write("system/msx.dat", database);
  plant(dir, c.file, c.kind);
  if (::testing::Test::IsSkipped()) return;
  RunOptions options = inboxOptions("Name\n");
  options.timeoutMs = 10000;
  RunResult run = runKartuvo(dir, {c.command}, options);
  ASSERT_FALSE(run.timedOut) << "the run waited on " << c.file;
  // The report ends the output; a scan shows its first lines before it.
  std::string report = fatalReport("Path/File access error", c.site);
  ASSERT_GE(run.out.size(), report.size()) << lf(run.out);
  EXPECT_EQ(run.out.substr(run.out.size() - report.size()), report) << lf(run.out);
  if (c.scanned) {
    EXPECT_EQ(run.out.rfind("Opening database ...\r\n", 0), 0u) << lf(run.out);
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kartuvo: " + std::string(c.file) + ": Not a regular file (a FIFO, device or socket)\n");
  // Nothing moved, nothing replaced: the odd file is still there as it was.
  EXPECT_TRUE(isFileOfKind(dir, c.file, c.kind));
  EXPECT_EQ(dir.read("inbox/a.rom"), kImage);
  if (std::string(c.file) != "system/msx.dat") {
    EXPECT_EQ(dir.read("system/msx.dat"), database);
  }
  EXPECT_FALSE(dir.exists("knowroms.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddFileInPlace,
    ::testing::Values(
        OddCase{"LanguageFifo", "system/lang.dat", Odd::Fifo, "-?", false, "0103:0004"},
        OddCase{"LanguageFifoAdd", "system/lang.dat", Odd::Fifo, "-ADD", false, "0103:0004"},
        OddCase{"LanguageDevice", "system/lang.dat", Odd::DeviceLink, "-LIST", false, "0103:0004"},
        OddCase{"LanguageSocket", "system/lang.dat", Odd::Socket, "-SHORT", false, "0103:0004"},
        OddCase{"DatabaseFifoAdd", "system/msx.dat", Odd::Fifo, "-ADD", false, "0301:0001"},
        OddCase{"DatabaseFifoRename", "system/msx.dat", Odd::Fifo, "-RENAME", false, "0301:0001"},
        OddCase{"DatabaseDeviceSort", "system/msx.dat", Odd::DeviceLink, "-SHORT", false, "0203:0001"},
        OddCase{"DatabaseFifoList", "system/msx.dat", Odd::Fifo, "-LIST", false, "0202:0001"},
        OddCase{"DatabaseSocketEdit", "system/msx.dat", Odd::Socket, "-EDIT", false, "0402:0001"},
        OddCase{"ListingFifoAdd", "system/temp.txt", Odd::Fifo, "-ADD", true, "0301:0004"},
        OddCase{"ListingFifoRename", "system/temp.txt", Odd::Fifo, "-RENAME", true, "0301:0004"},
        OddCase{"ImageListFifoAdd", "system/roms.txt", Odd::Fifo, "-ADD", true, "0301:0005"},
        OddCase{"ImageListFifoRename", "system/roms.txt", Odd::Fifo, "-RENAME", true, "0301:0005"},
        OddCase{"ImageListSocket", "system/roms.txt", Odd::Socket, "-RENAME", true, "0301:0005"},
        OddCase{"ListFileFifo", "list.txt", Odd::Fifo, "-LIST", false, "0202:0002"}),
    [](const ::testing::TestParamInfo<OddCase>& info) { return std::string(info.param.label); });

TEST(OddFiles, LinksToRegularFilesAreStillFollowed) {
  TempDir dir;
  dir.makeFolder("system");
  dir.makeFolder("elsewhere");
  dir.write("elsewhere/lang", "ENGLISH\r\n");
  dir.write("elsewhere/db", record(signatureOf(kImage), "Alpha"));
  ASSERT_EQ(::symlink("../elsewhere/lang", dir.at("system/lang.dat").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere/db", dir.at("system/msx.dat").c_str()), 0);
  RunResult run = runKartuvo(dir, {"-LIST"});
  EXPECT_EQ(run.status, 0) << lf(run.out);
  EXPECT_EQ(dir.read("list.txt"), "Alpha\r\n");
}

// An image that the listing showed, replaced by a FIFO before its turn,
// gets the report as a folder in its place would: it did not go away, it is
// something that cannot be read as an image.
TEST(OddFiles, ImageReplacedByAFifoDuringTheRunIsReported) {
  TempDir dir;
  dir.makeCatalogue(true);
  putImage(dir, "a.rom", imageBytes(16384, 1));
  putImage(dir, "b.rom", imageBytes(16384, 2));
  dir.write("system/msx.dat", "");
  PtySession session(dir, {"-ADD"}, {{"TZ", "UTC"}});
  ASSERT_TRUE(session.waitFor("ROM name")) << lf(session.screen);
  ASSERT_EQ(::unlink(dir.at("inbox/b.rom").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.at("inbox/b.rom").c_str(), 0666), 0);
  session.send("Alpha\r");
  ASSERT_TRUE(session.waitFor("Hit any key to return to system")) << lf(session.screen);
  EXPECT_NE(session.screen.find("Path/File access error in module KARTUVO  at address 0302:0001"),
            std::string::npos)
      << lf(session.screen);
  // Keys typed in the report's first moments are thrown away.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  session.send("x");
  EXPECT_EQ(session.waitExit(), 1);
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(imageBytes(16384, 1)), "Alpha"));
}

}  // namespace
}  // namespace kartuvo::testing

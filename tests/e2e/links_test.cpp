// Symbolic links in the catalogue folder: a database that is a link into
// another file system is sorted in place of the file it leads to, and an
// image that is a link still leads to its file once it is in know/.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

std::string readPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string linkText(const std::string& path) {
  char text[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "" : std::string(text, static_cast<std::size_t>(n));
}

// A folder on another file system than the catalogue's (/dev/shm against
// /tmp), removed with what it holds at the end; `path` is empty where there
// is none.
struct OtherFileSystem {
  std::string path;
  explicit OtherFileSystem(const TempDir& beside) {
    char pattern[] = "/dev/shm/kartuvo-test-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    struct stat here, there;
    if (::stat(beside.path.c_str(), &here) != 0 || ::stat(pattern, &there) != 0 || here.st_dev == there.st_dev) {
      ::rmdir(pattern);
      return;
    }
    path = pattern;
  }
  ~OtherFileSystem() {
    if (path.empty()) return;
    for (const std::string& name : entriesOf(path)) ::unlink((path + "/" + name).c_str());
    ::rmdir(path.c_str());
  }
};

TEST(Links, ADatabaseLinkedIntoAnotherFileSystemIsSorted) {
  TempDir dir;
  OtherFileSystem other(dir);
  if (other.path.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  dir.makeCatalogue(true);
  const std::string unsorted = record(std::string(64, 'z'), "Zulu") + record(std::string(64, 'a'), "Alpha");
  const std::string sorted = record(std::string(64, 'a'), "Alpha") + record(std::string(64, 'z'), "Zulu");
  {
    std::ofstream out(other.path + "/catalogue.dat", std::ios::binary);
    out << unsorted;
  }
  ASSERT_EQ(::symlink((other.path + "/catalogue.dat").c_str(), dir.at("system/msx.dat").c_str()), 0);
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.status, 0) << lf(run.out) << run.err;
  EXPECT_EQ(readPath(other.path + "/catalogue.dat"), sorted);
  EXPECT_EQ(linkText(dir.at("system/msx.dat")), other.path + "/catalogue.dat") << "the link stays a link";
  // Nothing left behind, on either side.
  EXPECT_EQ(entriesOf(other.path), std::set<std::string>{"catalogue.dat"});
  EXPECT_EQ(entriesOf(dir.at("system")), (std::set<std::string>{"lang.dat", "msx.dat"}));
}

// A sort killed while its copy beside the linked file was being written
// leaves that copy there, outside the catalogue folder; the next sort
// removes the copies of runs that are gone, and nothing else.
TEST(Links, TheNextSortRemovesTheCopiesKilledSortsLeftBesideALinkedDatabase) {
  TempDir dir;
  OtherFileSystem other(dir);
  if (other.path.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone), live = std::to_string(::getpid());
  dir.makeCatalogue(true);
  const std::string unsorted = record(std::string(64, 'z'), "Zulu") + record(std::string(64, 'a'), "Alpha");
  const std::string sorted = record(std::string(64, 'a'), "Alpha") + record(std::string(64, 'z'), "Zulu");
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(other.path + "/" + name, std::ios::binary);
    out << bytes;
  };
  put("catalogue.dat", unsorted);
  put("catalogue.dat." + dead + ".da0", unsorted.substr(0, 100));  // a killed sort's
  put("catalogue.dat." + live + ".da0", "a live process's");
  put("other.dat." + dead + ".da0", "another file's");
  put("catalogue.dat.x" + dead + ".da0", "not a process number");
  ASSERT_EQ(::symlink((other.path + "/catalogue.dat").c_str(), dir.at("system/msx.dat").c_str()), 0);
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.status, 0) << lf(run.out) << run.err;
  EXPECT_EQ(readPath(other.path + "/catalogue.dat"), sorted);
  EXPECT_EQ(entriesOf(other.path),
            (std::set<std::string>{"catalogue.dat", "catalogue.dat." + live + ".da0", "other.dat." + dead + ".da0",
                                   "catalogue.dat.x" + dead + ".da0"}));
}

bool isLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Links of every kind moved into know/: each still leads to its file, a
// relative one rewritten so that it does from know/.
TEST(Links, AnImageThatIsALinkStillLeadsToItsFileFromKnow) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  dir.makeFolder("inbox/sub");
  dir.makeFolder("store");
  const struct {
    const char* image;  // in inbox/
    const char* file;   // the file it leads to, from the catalogue folder
    std::string text;   // the link's text
    const char* name;
    std::string movedText;  // the link's text in know/
  } cases[] = {
      {"a.rom", "inbox/a-image.bin", "a-image.bin", "Alpha", "../inbox/a-image.bin"},
      {"b.rom", "store/b.bin", "../store/b.bin", "Bravo", "../store/b.bin"},
      {"c.rom", "store/c.bin", dir.at("store/c.bin"), "Charlie", dir.at("store/c.bin")},
      {"d.rom", "inbox/d.bin", "./sub/../d.bin", "Delta", "../inbox/sub/../d.bin"},
  };
  std::string database;
  for (unsigned k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    std::string image = imageBytes(16384, k + 1);
    dir.write(c.file, image);
    ASSERT_EQ(::symlink(c.text.c_str(), dir.at(std::string("inbox/") + c.image).c_str()), 0);
    database += record(signatureOf(image), c.name);
  }
  dir.write("system/msx.dat", database);
  RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
  EXPECT_EQ(run.status, 0) << lf(run.out) << run.err;
  for (unsigned k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.image);
    std::string moved = dir.at(std::string("know/") + c.name + ".rom");
    EXPECT_TRUE(isLink(moved));
    EXPECT_EQ(linkText(moved), c.movedText);
    EXPECT_EQ(readPath(moved), imageBytes(16384, k + 1));
    EXPECT_FALSE(dir.exists(std::string("inbox/") + c.image));
  }
}

// A know/ folder on another file system: the link is made there anew, still
// a link, not a copy of the file.
TEST(Links, AnImageLinkMovedAcrossFileSystemsStaysALink) {
  TempDir dir;
  OtherFileSystem other(dir);
  if (other.path.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  dir.makeCatalogue(true);
  ASSERT_EQ(::symlink(other.path.c_str(), dir.at("know").c_str()), 0);
  const std::string image = imageBytes(16384, 5);
  putImage(dir, "e-image.bin", image);
  ASSERT_EQ(::symlink("e-image.bin", dir.at("inbox/e.rom").c_str()), 0);
  dir.write("system/msx.dat", record(signatureOf(image), "Echo"));
  RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
  EXPECT_EQ(run.status, 0) << lf(run.out) << run.err;
  std::string moved = other.path + "/Echo.rom";
  EXPECT_TRUE(isLink(moved));
  EXPECT_EQ(readPath(moved), image);
  EXPECT_FALSE(dir.exists("inbox/e.rom"));
  EXPECT_EQ(dir.read("inbox/e-image.bin"), image);
}

}  // namespace
}  // namespace kartuvo::testing

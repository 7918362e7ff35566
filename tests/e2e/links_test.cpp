// Symbolic links in the catalogue folder: a database that is a link into
// another file system is sorted in place of the file it leads to, and an
// image that is a link still leads to its file once it is in know/.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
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

std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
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

}  // namespace
}  // namespace kartuvo::testing

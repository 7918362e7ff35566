// The file layer's lock file, its replacement files, the check that a
// name still holds an open file, and making a folder.
#include "files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/e2e.h"

namespace kartuvo::platform {
namespace {

using kartuvo::testing::TempDir;

// flock locks belong to an open file, so a second opening in this same
// process stands for a second run.
TEST(LockFile, ASecondHolderIsRefusedUntilTheFirstIsGone) {
  TempDir dir;
  const std::string path = dir.at("kartuvo.lck");
  FileHandle first;
  ASSERT_EQ(lockFile(path, first), 0);
  EXPECT_TRUE(dir.exists("kartuvo.lck"));
  FileHandle second;
  EXPECT_EQ(lockFile(path, second), EWOULDBLOCK);
  EXPECT_FALSE(second.isOpen());
  removeLockFile(first);
  EXPECT_FALSE(first.isOpen());
  EXPECT_FALSE(dir.exists("kartuvo.lck"));
  ASSERT_EQ(lockFile(path, second), 0);
  removeLockFile(second);
}

// After the holder removed the lock file the next run makes a new one, and
// its lock is on the file now under the name, which others then find locked.
TEST(LockFile, AfterItsHolderTheLockIsOnTheFileUnderTheName) {
  TempDir dir;
  const std::string path = dir.at("kartuvo.lck");
  FileHandle holder;
  ASSERT_EQ(lockFile(path, holder), 0);
  struct stat old;
  ASSERT_EQ(::stat(path.c_str(), &old), 0);
  removeLockFile(holder);
  FileHandle next;
  ASSERT_EQ(lockFile(path, next), 0);
  struct stat now;
  ASSERT_EQ(::fstat(next.fd, &now), 0);
  struct stat named;
  ASSERT_EQ(::stat(path.c_str(), &named), 0);
  EXPECT_EQ(now.st_ino, named.st_ino);
  FileHandle third;
  EXPECT_EQ(lockFile(path, third), EWOULDBLOCK);
  removeLockFile(next);
}

TEST(LockFile, OnlyARegularFileServes) {
  TempDir dir;
  dir.write("target.txt", "kept\r\n");
  ASSERT_EQ(::symlink(dir.at("target.txt").c_str(), dir.at("link.lck").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.at("fifo.lck").c_str(), 0600), 0);
  dir.makeFolder("folder.lck");
  for (const char* name : {"link.lck", "fifo.lck", "folder.lck"}) {
    FileHandle lock;
    EXPECT_EQ(lockFile(dir.at(name), lock), EISDIR) << name;
    EXPECT_FALSE(lock.isOpen()) << name;
  }
  EXPECT_EQ(dir.read("target.txt"), "kept\r\n");
  FileHandle lock;
  EXPECT_EQ(lockFile(dir.at("missing/kartuvo.lck"), lock), ENOENT);
}

TEST(StillNamesFile, TellsWhetherTheNameStillHoldsTheOpenFile) {
  TempDir dir;
  dir.write("copy.dat", "ours");
  dir.write("other.dat", "theirs");
  FileHandle file;
  OpenRequest request;
  ASSERT_EQ(openFile(dir.at("copy.dat"), request, file), 0);
  bool same = false;
  ASSERT_EQ(stillNamesFile(file, dir.at("copy.dat"), same), 0);
  EXPECT_TRUE(same);
  // Another file put under the name meanwhile.
  ASSERT_EQ(::rename(dir.at("other.dat").c_str(), dir.at("copy.dat").c_str()), 0);
  ASSERT_EQ(stillNamesFile(file, dir.at("copy.dat"), same), 0);
  EXPECT_FALSE(same);
  // A link to the open file is not the file.
  ASSERT_EQ(::unlink(dir.at("copy.dat").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/0", dir.at("copy.dat").c_str()), 0);
  ASSERT_EQ(stillNamesFile(file, dir.at("copy.dat"), same), 0);
  EXPECT_FALSE(same);
  ASSERT_EQ(::unlink(dir.at("copy.dat").c_str()), 0);
  ASSERT_EQ(stillNamesFile(file, dir.at("copy.dat"), same), 0);
  EXPECT_FALSE(same);
}

// Each replacement is a new file of its own, never an existing name.
TEST(Replacement, EachOpeningGetsANewFileBesideTheTarget) {
  TempDir dir;
  dir.write("list.txt", "old\r\n");
  FileHandle first, second;
  ASSERT_EQ(openReplacement(dir.at("list.txt"), first), 0);
  ASSERT_EQ(openReplacement(dir.at("list.txt"), second), 0);
  EXPECT_NE(first.path, second.path);
  const std::string stem = dir.at("list.txt.") + std::to_string(::getpid()) + ".";
  for (const FileHandle* file : {&first, &second}) {
    EXPECT_EQ(file->path.rfind(stem, 0), 0u) << file->path;
    EXPECT_EQ(file->path.substr(file->path.size() - 12), ".kartuvo-new");
  }
  discardReplacement(first);
  discardReplacement(second);
  EXPECT_TRUE(kartuvo::testing::scratchFiles(dir).empty());
  EXPECT_EQ(dir.read("list.txt"), "old\r\n");
}

// A new folder gets the name as written, inside a folder found ignoring
// case; a name that is taken, by anything, is never made over.
TEST(MakeFolder, MakesOnlyWhatIsMissing) {
  kartuvo::testing::InTempFolder here;
  here.dir.makeFolder("SYSTEM");
  here.dir.write("file", "x");
  const struct {
    const char* path;
    int error;
    const char* made;  // what exists afterwards as a folder; nullptr: nothing new
  } cases[] = {
      {"inbox", 0, "inbox"},          {"system/sub", 0, "SYSTEM/sub"},
      {"SYSTEM", EEXIST, nullptr},    {"file", EEXIST, nullptr},
      {"missing/sub", ENOENT, nullptr}, {"file/sub", ENOTDIR, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(makeFolder(c.path), c.error) << c.path;
    if (!c.made) continue;
    PathKind kind;
    ASSERT_EQ(pathKind(c.made, kind), 0);
    EXPECT_EQ(kind, PathKind::Folder) << c.made;
  }
  EXPECT_EQ(here.dir.read("file"), "x");
}

}  // namespace
}  // namespace kartuvo::platform

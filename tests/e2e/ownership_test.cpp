// A file that a run replaces keeps its owner and group, so a command run with
// sudo never takes the catalogue away from its owner; a process that may not
// give files away still does its work.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

std::pair<unsigned, unsigned> ownerOf(const TempDir& dir, const std::string& relative) {
  struct stat st;
  if (::lstat(dir.at(relative).c_str(), &st) != 0) return {~0u, ~0u};
  return {st.st_uid, st.st_gid};
}

void giveTo(const TempDir& dir, const std::string& relative, unsigned user, unsigned group) {
  ASSERT_EQ(::chown(dir.at(relative).c_str(), user, group), 0) << relative;
}

TEST(Ownership, ReplacedFilesKeepTheirOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  const std::string imageA = imageBytes(16384, 1);
  const struct {
    const char* command;
    const char* file;
    unsigned user, group;
  } cases[] = {
      {"-SHORT", "system/msx.dat", 65534, 65534},
      {"-SHORT", "system/msx.dat", 65534, 4242},  // user and group each kept
      {"-LIST", "list.txt", 65534, 65534},
      {"-ENGLISH", "system/lang.dat", 65534, 65534},
      {"-SPANISH", "system/lang.dat", 4242, 65534},
      {"-RENAME", "system/temp.txt", 65534, 65534},
      {"-RENAME", "system/roms.txt", 65534, 4242},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.file);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    putImage(dir, "a.rom", imageA);
    dir.write("system/msx.dat", record(signatureOf(imageBytes(16384, 9)), "Zulu") +
                                    record(signatureOf(imageA), "Alpha"));
    dir.write("list.txt", "Old list\r\n");
    dir.write("system/temp.txt", "Old listing\r\n");
    dir.write("system/roms.txt", "OLD     \r\n");
    giveTo(dir, c.file, c.user, c.group);
    struct stat before;
    ASSERT_EQ(::stat(dir.at(c.file).c_str(), &before), 0);
    std::string contents = dir.read(c.file);
    RunResult run = runKartuvo(dir, {c.command}, inboxOptions());
    EXPECT_EQ(run.status, 0) << lf(run.out);
    struct stat after;
    ASSERT_EQ(::stat(dir.at(c.file).c_str(), &after), 0);
    // A new file: another inode, or (where the old one's number came free
    // and was taken again) other contents.
    EXPECT_TRUE(after.st_ino != before.st_ino || dir.read(c.file) != contents)
        << "the run must have replaced the file";
    EXPECT_EQ(ownerOf(dir, c.file), std::make_pair(c.user, c.group));
  }
}

// A file that a run makes where there was none belongs to the owner of its
// folder: after a first sort, listing, language change or rename run with
// sudo in a user's catalogue, the user's own runs can still write every file.
TEST(Ownership, FilesARunMakesBelongToTheirFolderOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  TempDir dir;
  if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
  const std::string imageA = imageBytes(16384, 1);
  const std::string imageB = imageBytes(16384, 2);
  dir.makeFolder("system");
  dir.makeFolder("know");
  putImage(dir, "a.rom", imageA);
  dir.write("system/msx.dat", record(signatureOf(imageBytes(16384, 9)), "Zulu") + record(signatureOf(imageA), "Alpha") +
                                  record(signatureOf(imageB), "Bravo"));
  for (const char* name : {".", "system", "system/msx.dat", "inbox", "inbox/a.rom", "know"})
    giveTo(dir, name, 65534, 65534);
  for (const char* command : {"-ENGLISH", "-LIST", "-SHORT", "-RENAME"}) {
    RunResult run = runKartuvo(dir, {command}, inboxOptions());
    ASSERT_EQ(run.status, 0) << command << "\n" << lf(run.out) << run.err;
  }
  for (const char* file : {"system/lang.dat", "list.txt", "system/msx.dat", "system/temp.txt", "system/roms.txt",
                           "knowroms.txt", "know/Alpha.rom"})
    EXPECT_EQ(ownerOf(dir, file), std::make_pair(65534u, 65534u)) << file;

  // The owner's own runs write each of them again.
  putImage(dir, "b.rom", imageB);
  giveTo(dir, "inbox/b.rom", 65534, 65534);
  RunOptions nobody = inboxOptions();
  nobody.asNobody = true;
  for (const char* command : {"-SPANISH", "-LIST", "-RENAME"}) {
    RunResult run = runKartuvo(dir, {command}, nobody);
    EXPECT_EQ(run.status, 0) << command << "\n" << lf(run.out) << run.err;
  }
  EXPECT_TRUE(dir.exists("know/Bravo.rom"));
  EXPECT_NE(dir.read("knowroms.txt").find("Bravo\r\n"), std::string::npos);
  EXPECT_EQ(dir.read("system/lang.dat"), "SPANISH\r\n");
}

// A link planted in the user's folder that leads nowhere yet, in the place
// of the language file (a setting, written where its link leads): the file
// a run as root makes through it, outside the folder, is not given to the
// user.
TEST(Ownership, AFileMadeThroughALinkIsNotGivenAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  TempDir dir, outside;
  dir.makeFolder("system");
  ASSERT_EQ(::symlink(outside.at("lang.txt").c_str(), dir.at("system/lang.dat").c_str()), 0);
  for (const char* name : {".", "system"}) giveTo(dir, name, 65534, 65534);
  RunResult run = runKartuvo(dir, {"-ENGLISH"});
  EXPECT_EQ(run.status, 0) << lf(run.out);
  ASSERT_TRUE(outside.exists("lang.txt"));
  EXPECT_EQ(outside.read("lang.txt"), "ENGLISH\r\n");
  EXPECT_EQ(ownerOf(outside, "lang.txt"), std::make_pair(0u, 0u));
}

// A user who may not give files away writes a file of another owner (one
// that lets the user write it): the new file is the user's, and the run
// goes on as ever.
TEST(Ownership, AProcessThatMayNotGiveFilesAwayStillReplacesThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", record(std::string(64, 'b'), "Bravo") + record(std::string(64, 'a'), "Alpha"));
  dir.write("list.txt", "Old list\r\n");
  giveTo(dir, "list.txt", 4242, 4242);
  giveTo(dir, "system/msx.dat", 4242, 4242);
  RunOptions options;
  options.asNobody = true;
  RunResult list = runKartuvo(dir, {"-LIST"}, options);
  EXPECT_EQ(list.status, 0) << lf(list.out);
  EXPECT_EQ(dir.read("list.txt"), "Bravo\r\nAlpha\r\n");
  EXPECT_EQ(ownerOf(dir, "list.txt"), std::make_pair(65534u, 65534u));
  RunResult sort = runKartuvo(dir, {"-SHORT"}, options);
  EXPECT_EQ(sort.status, 0) << lf(sort.out);
  EXPECT_EQ(dir.read("system/msx.dat"), record(std::string(64, 'a'), "Alpha") + record(std::string(64, 'b'), "Bravo"));
}

// An image moved across file systems is a copy: it keeps the original's
// owner and group as a rename would.
TEST(Ownership, AnImageCopiedAcrossFileSystemsKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  char pattern[] = "/dev/shm/kartuvo-test-XXXXXX";
  if (!::mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm to move across file systems";
  std::string elsewhere = pattern;
  TempDir dir;
  struct stat here, there;
  if (::stat(dir.path.c_str(), &here) != 0 || ::stat(elsewhere.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    ::rmdir(elsewhere.c_str());
    GTEST_SKIP() << "/dev/shm is on the same file system as /tmp";
  }
  dir.makeCatalogue(true);
  ASSERT_EQ(::symlink(elsewhere.c_str(), dir.at("know").c_str()), 0);
  const std::string image = imageBytes(16384, 1);
  putImage(dir, "a.rom", image);
  giveTo(dir, "inbox/a.rom", 65534, 4242);
  dir.write("system/msx.dat", record(signatureOf(image), "Alpha"));
  RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
  std::string moved = elsewhere + "/Alpha.rom";
  struct stat st{};
  bool there_ = ::stat(moved.c_str(), &st) == 0;
  ::unlink(moved.c_str());
  ::rmdir(elsewhere.c_str());
  EXPECT_EQ(run.status, 0) << lf(run.out);
  ASSERT_TRUE(there_);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 4242u);
  EXPECT_FALSE(dir.exists("inbox/a.rom"));
}

}  // namespace
}  // namespace kartuvo::testing

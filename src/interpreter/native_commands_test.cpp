// The native file work behind the command lines: copy, the listing, the
// write permission and the move that never replaces a different file.
#include "native_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "fault_plan.h"
#include "files.h"
#include "support/command_lines.h"
#include "support/e2e.h"

namespace kartuvo::platform {
namespace {

using kartuvo::testing::copyFileReplacing;
using kartuvo::testing::TempDir;
using kartuvo::testing::localMoment;

// The assertion sits in a void helper, so a failure ends only this helper; the calling test is
// marked failed but runs on.
void setModified(const std::string& path, std::int64_t seconds) {
  ASSERT_TRUE(kartuvo::testing::setModified(path, seconds)) << path;
}

// Uses lstat, so for a symbolic link it gives the mode of the link itself. The mask 07777 drops
// the file-type bits, which lets a result be compared with a plain value such as 0640.
unsigned modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return static_cast<unsigned>(st.st_mode & 07777);
}

std::string image(std::size_t size, char fill) { return std::string(size, fill); }

// Puts a fault plan in force for one scope. The destructor sets an empty plan instead of the one
// before it, so guards must not be nested: the inner one would end the outer one's faults too. It
// also runs when an ASSERT leaves the test early, so no fault reaches the next test.
struct FaultPlanGuard {
  explicit FaultPlanGuard(const std::string& plan) {
    std::vector<FaultRule> rules;
    EXPECT_TRUE(parseFaultPlan(plan, rules)) << plan;
    setFaultPlan(rules);
  }
  ~FaultPlanGuard() { setFaultPlan({}); }
};

// ---- copy -------------------------------------------------------------------

TEST(CopyFile, ReplacesTheTargetByteForByteAndKeepsItsPermissions) {
  TempDir dir;
  // The length 4 is needed because the text begins with a NUL: without it the string would end
  // there and be empty. With it the data is 70004 bytes, ending in NUL, 0x1A, CR and LF, which a
  // copy in some text mode could cut or change.
  std::string data = image(70000, 'x') + std::string("\0\x1A\r\n", 4);
  dir.write("a.dat", data);
  dir.write("b.dat", "older and longer contents of b that must go entirely");
  ::chmod(dir.at("b.dat").c_str(), 0640);
  EXPECT_EQ(copyFileReplacing(dir.at("a.dat"), dir.at("b.dat")), 0);
  EXPECT_EQ(dir.read("b.dat"), data);
  EXPECT_EQ(dir.read("a.dat"), data);
  EXPECT_EQ(modeOf(dir.at("b.dat")), 0640u);
  EXPECT_EQ(dir.snapshot().size(), 2u);  // no new-contents file left behind
}

TEST(CopyFile, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  TempDir dir;
  dir.write("a.dat", "new contents");
  dir.write("b.dat", "old contents");
  // The test runs as root here, so a new file that merely took the old one's place would belong to
  // user 0. Neither 65534 nor 4242 can come about that way by chance.
  ASSERT_EQ(::chown(dir.at("b.dat").c_str(), 65534, 4242), 0);
  EXPECT_EQ(copyFileReplacing(dir.at("a.dat"), dir.at("b.dat")), 0);
  EXPECT_EQ(dir.read("b.dat"), "new contents");
  struct stat st;
  ASSERT_EQ(::stat(dir.at("b.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 4242u);
}

TEST(CopyFile, CreatesAMissingTargetAndCopiesAnEmptyFile) {
  TempDir dir;
  dir.write("empty", "");
  dir.write("a.dat", "abc");
  EXPECT_EQ(copyFileReplacing(dir.at("a.dat"), dir.at("new.dat")), 0);
  EXPECT_EQ(dir.read("new.dat"), "abc");
  // The target holds "abc" by now, so the empty source has to cut it to nothing. The exists check
  // below tells an empty file from one that was removed.
  EXPECT_EQ(copyFileReplacing(dir.at("empty"), dir.at("new.dat")), 0);
  EXPECT_TRUE(dir.exists("new.dat"));
  EXPECT_EQ(dir.read("new.dat"), "");
}

TEST(CopyFile, FailuresLeaveTheTargetAsItWas) {
  // The plans fail one step of the replacement after another: writing, flushing and closing the
  // new file beside the target, then the rename onto b.dat. The last two fail the opening of the
  // target for writing and the reading of the source.
  struct Case {
    const char* plan;
    int error;
  } cases[] = {
      {"", ENOENT},                                     // the source is missing
      {"write@kartuvo-new=ENOSPC", ENOSPC},
      {"sync@kartuvo-new=EIO", EIO},
      {"close@kartuvo-new=EIO", EIO},
      {"rename@b.dat=EACCES", EACCES},
      {"open:w@b.dat=EACCES", EACCES},                  // a read-only target
      {"read@a.dat=EIO", EIO},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The expected ENOENT doubles as the mark of the case without a source; every other case needs
    // a.dat to get as far as its fault.
    if (c.error != ENOENT) dir.write("a.dat", "new contents");
    dir.write("b.dat", "old contents");
    // Set only after both files are written, so that the set-up can't run into the faults. Being
    // declared after dir, the guard is also destroyed first, and the folder is cleaned up with no
    // plan in force.
    FaultPlanGuard faults(c.plan);
    EXPECT_EQ(copyFileReplacing(dir.at("a.dat"), dir.at("b.dat")), c.error) << c.plan;
    EXPECT_EQ(dir.read("b.dat"), "old contents") << c.plan;
    EXPECT_TRUE(kartuvo::testing::scratchFiles(dir).empty()) << c.plan;
  }
}

TEST(CopyFile, MissingTargetFolderIsReported) {
  TempDir dir;
  dir.write("a.dat", "abc");
  // The source exists, so the ENOENT can only come from the target's side.
  EXPECT_EQ(copyFileReplacing(dir.at("a.dat"), dir.at("nowhere/b.dat")), ENOENT);
}

// ---- listing ----------------------------------------------------------------

TEST(RomListing, ListsRegularRomFilesInAnyCaseInByteOrder) {
  TempDir dir;
  // A folder whose name fits the pattern, to show that the name alone is not enough.
  dir.makeFolder("inbox/folder.rom");
  dir.makeFolder("elsewhere");
  dir.write("elsewhere/outside.bin", image(100, 'o'));
  dir.write("inbox/game1.rom", image(10, 'a'));
  dir.write("inbox/GAME2.ROM", image(20, 'b'));
  dir.write("inbox/Game3.Rom", image(30, 'c'));
  dir.write("inbox/a.rom", "");
  // From here on come the near misses: a base name starting with a dot, no base name at all,
  // ".rom" in the middle, no dot, and a blank after the ending.
  dir.write("inbox/.hidden.rom", "h");
  dir.write("inbox/.rom", "e");
  dir.write("inbox/notes.txt", "n");
  dir.write("inbox/x.rom.bak", "b");
  dir.write("inbox/romfile", "r");
  dir.write("inbox/x.rom ", "r");
  // A relative link is resolved from the folder it lies in, hence the "../". Of the three links
  // only this one leads to a regular file; the next two lead to nothing and to a folder, and must
  // be left out.
  ASSERT_EQ(::symlink("../elsewhere/outside.bin", dir.at("inbox/link.rom").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere/missing.bin", dir.at("inbox/dangling.rom").c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere", dir.at("inbox/linkdir.rom").c_str()), 0);

  std::vector<RomFile> files;
  ASSERT_EQ(listRomFiles(dir.at("inbox"), files), 0);
  std::vector<std::string> names, shortNames;
  std::vector<std::uint64_t> sizes;
  for (const RomFile& file : files) {
    names.push_back(file.name);
    shortNames.push_back(file.shortName);
    sizes.push_back(file.size);
  }
  // In byte order capitals come before small letters: "GAME2" precedes "Game3" because 'A' is 65
  // and 'a' is 97, and both precede "a.rom".
  EXPECT_EQ(names, (std::vector<std::string>{"GAME2.ROM", "Game3.Rom", "a.rom", "game1.rom", "link.rom"}));
  // Each base name has at most 8 characters, all valid in a short name, so each is kept in upper
  // case and no alias with "~" is needed.
  EXPECT_EQ(shortNames, (std::vector<std::string>{"GAME2", "GAME3", "A", "GAME1", "LINK"}));
  EXPECT_EQ(sizes, (std::vector<std::uint64_t>{20, 30, 0, 10, 100}));  // a link shows its file's size
}

TEST(RomListing, MissingFolderIsAnError) {
  TempDir dir;
  std::vector<RomFile> files;
  EXPECT_EQ(listRomFiles(dir.at("inbox"), files), ENOENT);
  EXPECT_TRUE(files.empty());
}

TEST(RomListing, WholeTextOfASmallFolder) {
  TempDir dir;
  dir.makeFolder("inbox");
  dir.write("inbox/game1.rom", image(16384, 'a'));
  dir.write("inbox/Game Name Long.rom", image(32768, 'b'));
  // The moment is built from local time because the listing shows local time; the expected text
  // then holds in any time zone. 21:05 shows as "9:05p".
  setModified(dir.at("inbox/game1.rom"), localMoment(2000, 12, 11, 21, 5));
  setModified(dir.at("inbox/Game Name Long.rom"), localMoment(2000, 12, 11, 21, 5));
  std::vector<RomFile> files;
  ASSERT_EQ(listRomFiles(dir.at("inbox"), files), 0);
  // The base name "Game Name Long" is too long and has blanks. The alias skips the blanks, takes
  // the first six valid characters in upper case, GAMENA, and adds ~1. The sum is 32768 + 16384 =
  // 49152.
  EXPECT_EQ(formatRomListing("inbox", files, true),
            " Volume in drive C has no label\r\n"
            " Directory of inbox\r\n"
            "\r\n"
            "GAMENA~1 ROM        32768 12-11-00  9:05p Game Name Long.rom\r\n"
            "GAME1    ROM        16384 12-11-00  9:05p game1.rom\r\n"
            "        2 file(s)          49152 bytes\r\n");
}

TEST(RomListing, EmptyAndUnlistedFolders) {
  EXPECT_EQ(formatRomListing("inbox", {}, true),
            " Volume in drive C has no label\r\n"
            " Directory of inbox\r\n"
            "\r\n"
            "        0 file(s)              0 bytes\r\n");
  // The file list is just as empty as above; only the flag tells a folder without .rom files from
  // one that could not be listed.
  EXPECT_EQ(formatRomListing("inbox", {}, false),
            " Volume in drive C has no label\r\n"
            " Directory of inbox\r\n"
            "\r\n"
            " File not found\r\n");
}

TEST(RomListing, FileLineFields) {
  // The times cover the turns of the 12-hour clock: 0:00 is 12:00a, 12:30 is 12:30p and 23:01 is
  // 11:01p. The size column is 12 wide, so 999999999999 fills it exactly and the 13 digits after
  // it are the first to overflow.
  struct Case {
    RomFile file;
    const char* line;
  } cases[] = {
      {{"GAME1.rom", "GAME1", 0, localMoment(2009, 1, 2, 0, 0)},
       "GAME1    ROM            0 01-02-09 12:00a GAME1.rom"},
      {{"x.ROM", "X", 8207, localMoment(1999, 7, 31, 12, 30)},
       "X        ROM         8207 07-31-99 12:30p x.ROM"},
      {{"12345678.Rom", "12345678", 999999999999ull, localMoment(2024, 10, 9, 9, 59)},
       "12345678 ROM 999999999999 10-09-24  9:59a 12345678.Rom"},
      // A size too long for its column widens the line; nothing is cut.
      {{"big.rom", "BIG", 1234567890123ull, localMoment(2024, 10, 9, 23, 1)},
       "BIG      ROM 1234567890123 10-09-24 11:01p big.rom"},
      // Bytes that would break the line show as "?".
      {{"a\r\nGAME1.rom", "AGAME1~1", 1, localMoment(2024, 10, 9, 23, 1)},
       "AGAME1~1 ROM            1 10-09-24 11:01p a??GAME1.rom"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatRomListingLine(c.file), c.line);
}

TEST(RomListing, SummaryCountsEveryFile) {
  std::vector<RomFile> files;
  // The total, 12 times 1000000000, does not fit in 32 bits, so a sum kept in a narrower type
  // would show. The equal short names don't matter, since formatting takes them as given.
  for (int i = 0; i < 12; ++i) files.push_back({"f" + std::to_string(i) + ".rom", "F", 1000000000, 0});
  std::string text = formatRomListing("inbox", files, true);
  // Cuts out the last line. The closing CR LF starts at size - 2, so a search from size - 3 passes
  // over it and finds the one before; + 2 steps past that. In "a\r\nb\r\n", 6 bytes long, the
  // search from 3 finds 1, and the cut at 3 gives "b\r\n".
  std::string summary = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
  EXPECT_EQ(summary, "       12 file(s)    12000000000 bytes\r\n");
}

// ---- write permission ---------------------------------------------------------

TEST(RestoreOwnerWrite, ListedRomFilesOnly) {
  TempDir dir;
  dir.makeFolder("inbox");
  dir.makeFolder("elsewhere");
  dir.write("inbox/a.rom", "a");
  dir.write("inbox/B.ROM", "b");
  dir.write("inbox/c.rom", "c");
  dir.write("inbox/.hidden.rom", "h");
  dir.write("inbox/notes.txt", "n");
  dir.write("elsewhere/target.rom", "t");
  ASSERT_EQ(::symlink("../elsewhere/target.rom", dir.at("inbox/link.rom").c_str()), 0);
  ::chmod(dir.at("inbox/a.rom").c_str(), 0444);
  ::chmod(dir.at("inbox/B.ROM").c_str(), 0400);
  ::chmod(dir.at("inbox/c.rom").c_str(), 0664);
  ::chmod(dir.at("inbox/.hidden.rom").c_str(), 0444);
  ::chmod(dir.at("inbox/notes.txt").c_str(), 0444);
  ::chmod(dir.at("elsewhere/target.rom").c_str(), 0444);
  EXPECT_EQ(restoreOwnerWrite(dir.at("inbox")), 0);
  // Only the owner's write bit, 0200, is added: 0444 becomes 0644 and 0400 becomes 0600, while
  // 0664 has it already and stays.
  EXPECT_EQ(modeOf(dir.at("inbox/a.rom")), 0644u);
  EXPECT_EQ(modeOf(dir.at("inbox/B.ROM")), 0600u);
  EXPECT_EQ(modeOf(dir.at("inbox/c.rom")), 0664u);
  EXPECT_EQ(modeOf(dir.at("inbox/.hidden.rom")), 0444u);
  EXPECT_EQ(modeOf(dir.at("inbox/notes.txt")), 0444u);
  EXPECT_EQ(modeOf(dir.at("elsewhere/target.rom")), 0444u);  // outside the folder: untouched
}

TEST(RestoreOwnerWrite, AFailureIsReportedAndTheOthersAreStillDone) {
  TempDir dir;
  dir.makeFolder("inbox");
  dir.write("inbox/a.rom", "a");
  dir.write("inbox/b.rom", "b");
  ::chmod(dir.at("inbox/a.rom").c_str(), 0444);
  ::chmod(dir.at("inbox/b.rom").c_str(), 0444);
  // a.rom comes first in the listing order, so b.rom is reached only if the work goes on after the
  // failure.
  FaultPlanGuard faults("chmod@a.rom=EPERM");
  EXPECT_EQ(restoreOwnerWrite(dir.at("inbox")), EPERM);
  EXPECT_EQ(modeOf(dir.at("inbox/a.rom")), 0444u);
  EXPECT_EQ(modeOf(dir.at("inbox/b.rom")), 0644u);
  EXPECT_EQ(restoreOwnerWrite(dir.at("missing")), ENOENT);
}

// ---- move ---------------------------------------------------------------------

struct MoveFixture : ::testing::Test {
  TempDir dir;
  // GoogleTest builds a new fixture object for each test, so every move starts from a fresh folder
  // with one image in inbox and nothing in know.
  void SetUp() override {
    dir.makeFolder("inbox");
    dir.makeFolder("know");
    dir.write("inbox/GAME1.rom", image(8207, 'g'));
  }
  int move(const std::string& to = "know/Name.rom") {
    return moveWithoutReplacing(dir.at("inbox/GAME1.rom"), dir.at(to));
  }
};

TEST_F(MoveFixture, MovesIntoAnEmptyPlace) {
  EXPECT_EQ(move(), 0);
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
}

TEST_F(MoveFixture, AnIdenticalTargetEndsAsOneFile) {
  dir.write("know/Name.rom", image(8207, 'g'));
  EXPECT_EQ(move(), 0);
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
  EXPECT_EQ(dir.snapshot().size(), 3u);  // inbox/, know/, know/Name.rom
}

TEST_F(MoveFixture, ADifferentTargetIsKeptAndReported) {
  struct Case {
    std::string target;
  } cases[] = {
      {image(8207, 'h')},                        // same size, other bytes
      {image(8206, 'g')},                        // one byte shorter
      {image(8207, 'g') + "x"},                  // one byte longer
      {""},
  };
  for (const Case& c : cases) {
    // The refused move leaves the image in inbox, which is why one fixture serves all the cases;
    // only the target is rewritten.
    dir.write("know/Name.rom", c.target);
    EXPECT_EQ(move(), EEXIST);
    EXPECT_EQ(dir.read("know/Name.rom"), c.target);
    EXPECT_EQ(dir.read("inbox/GAME1.rom"), image(8207, 'g'));
  }
}

TEST_F(MoveFixture, AFolderOrALinkInThePlaceIsNeverReplaced) {
  dir.makeFolder("know/Folder.rom");
  EXPECT_EQ(move("know/Folder.rom"), EEXIST);
  // A link to the image itself holds the same bytes, yet removing the image
  // would leave it pointing nowhere.
  ASSERT_EQ(::symlink("../inbox/GAME1.rom", dir.at("know/Link.rom").c_str()), 0);
  EXPECT_EQ(move("know/Link.rom"), EEXIST);
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), image(8207, 'g'));
  EXPECT_EQ(dir.read("know/Link.rom"), image(8207, 'g'));
}

TEST_F(MoveFixture, TwoNamesOfOneFile) {
  // Both names are hard links to one file. POSIX rename does nothing in that case and still
  // reports success, so the old name has to be removed separately.
  ASSERT_EQ(::link(dir.at("inbox/GAME1.rom").c_str(), dir.at("know/Name.rom").c_str()), 0);
  EXPECT_EQ(move(), 0);
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
  // A file moved onto its own name stays.
  EXPECT_EQ(moveWithoutReplacing(dir.at("know/Name.rom"), dir.at("know/Name.rom")), 0);
  // Here the source is the only name left. Removing it, as was right for the second name above,
  // would lose the image.
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
}

TEST_F(MoveFixture, ASymbolicLinkIsMovedAsALink) {
  dir.makeFolder("elsewhere");
  dir.write("elsewhere/real.bin", "real bytes");
  // The link holds an absolute path, so it leads to the same file from its new folder.
  ASSERT_EQ(::symlink(dir.at("elsewhere/real.bin").c_str(), dir.at("inbox/link.rom").c_str()), 0);
  EXPECT_EQ(moveWithoutReplacing(dir.at("inbox/link.rom"), dir.at("know/Link.rom")), 0);
  EXPECT_EQ(dir.read("know/Link.rom"), "real bytes");
  // Had the move followed the link, the file it points to could have gone instead of the link.
  EXPECT_EQ(dir.read("elsewhere/real.bin"), "real bytes");
  EXPECT_FALSE(dir.exists("inbox/link.rom"));
}

TEST_F(MoveFixture, SystemFailuresLeaveTheImageInPlace) {
  EXPECT_EQ(move("missing/Name.rom"), ENOENT);
  EXPECT_EQ(moveWithoutReplacing(dir.at("inbox/gone.rom"), dir.at("know/Name.rom")), ENOENT);
  {
    // EROFS is not EXDEV, so it must come back as it is, without an attempt to copy. The block
    // lifts the plan before the files are checked.
    FaultPlanGuard faults("rename@Name.rom=EROFS");
    EXPECT_EQ(move(), EROFS);
  }
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), image(8207, 'g'));
  EXPECT_FALSE(dir.exists("know/Name.rom"));
}

TEST_F(MoveFixture, TheTargetFolderIsFoundIgnoringCase) {
  ::rmdir(dir.at("know").c_str());
  // The move still asks for "know/Name.rom"; only the folder part may match in another case.
  dir.makeFolder("KNOW");
  EXPECT_EQ(move(), 0);
  EXPECT_EQ(dir.read("KNOW/Name.rom"), image(8207, 'g'));
}

TEST_F(MoveFixture, ANameThatDiffersOnlyInCaseIsAnotherFile) {
  // Unlike the folder, the file name is taken exactly, so this file does not count as the target.
  // The test needs a file system that tells letter case apart.
  dir.write("know/NAME.ROM", "another image");
  EXPECT_EQ(move(), 0);
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
  EXPECT_EQ(dir.read("know/NAME.ROM"), "another image");
}

// Across file systems the rename reports EXDEV; the fault plan stands in for
// a second file system.
TEST_F(MoveFixture, AcrossFileSystemsCopiesThenRemoves) {
  ::chmod(dir.at("inbox/GAME1.rom").c_str(), 0640);
  setModified(dir.at("inbox/GAME1.rom"), localMoment(2000, 12, 11, 21, 5));
  // The #1 limits the fault to the first rename, the direct one. The later rename, which puts the
  // finished copy in place under the same name, has to succeed.
  FaultPlanGuard faults("rename@Name.rom#1=EXDEV");
  EXPECT_EQ(move(), 0);
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'g'));
  // A rename would keep permissions and modification time by itself; a copy is a new file, so both
  // have to be carried over.
  EXPECT_EQ(modeOf(dir.at("know/Name.rom")), 0640u);
  struct stat st;
  ASSERT_EQ(::stat(dir.at("know/Name.rom").c_str(), &st), 0);
  EXPECT_EQ(static_cast<std::int64_t>(st.st_mtime), localMoment(2000, 12, 11, 21, 5));
  EXPECT_EQ(dir.snapshot().size(), 3u);
}

TEST_F(MoveFixture, AcrossFileSystemsAnExistingTargetIsJudgedTheSame) {
  dir.write("know/Name.rom", image(8207, 'h'));
  {
    FaultPlanGuard faults("rename@Name.rom#1=EXDEV");
    EXPECT_EQ(move(), EEXIST);
  }
  EXPECT_EQ(dir.read("know/Name.rom"), image(8207, 'h'));
  EXPECT_EQ(dir.read("inbox/GAME1.rom"), image(8207, 'g'));
  // Written between the two guards, with no plan in force. The same fault now meets equal bytes,
  // and the outcome turns from EEXIST to a finished move.
  dir.write("know/Name.rom", image(8207, 'g'));
  {
    FaultPlanGuard faults("rename@Name.rom#1=EXDEV");
    EXPECT_EQ(move(), 0);
  }
  EXPECT_FALSE(dir.exists("inbox/GAME1.rom"));
  EXPECT_EQ(dir.snapshot().size(), 3u);
}

TEST_F(MoveFixture, AcrossFileSystemsFailuresLeaveOneWholeImage) {
  // In the third case the direct rename gets EXDEV and the one that puts the copy in place gets
  // EACCES. In the last one the copy is already in place when the source can't be removed.
  struct Case {
    const char* plan;
    int error;
  } cases[] = {
      {"rename@Name.rom#1=EXDEV,write@kartuvo-new=ENOSPC", ENOSPC},
      {"rename@Name.rom#1=EXDEV,sync@kartuvo-new=EIO", EIO},
      {"rename@Name.rom#1=EXDEV,rename@Name.rom#1=EACCES", EACCES},
      {"rename@Name.rom#1=EXDEV,remove@GAME1.rom=EACCES", EACCES},  // the copy is taken back
  };
  for (const Case& c : cases) {
    FaultPlanGuard faults(c.plan);
    EXPECT_EQ(move(), c.error) << c.plan;
    EXPECT_EQ(dir.read("inbox/GAME1.rom"), image(8207, 'g')) << c.plan;
    // The cases share one folder, so each failure must restore the starting state: a leftover
    // Name.rom would be judged as an existing target in the next round.
    EXPECT_FALSE(dir.exists("know/Name.rom")) << c.plan;
    EXPECT_TRUE(kartuvo::testing::scratchFiles(dir).empty()) << c.plan;
  }
}

// A real second file system, where this machine has one.
TEST(MoveAcrossRealFileSystems, SharedMemoryToTemp) {
  struct stat shm, tmp;
  // Different device numbers mean different file systems, where a rename really fails with EXDEV
  // and no fault plan is needed.
  if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "no second file system";
  // An array, not a pointer to a literal, because mkdtemp writes the name it chose over the X
  // characters.
  char pattern[] = "/dev/shm/kartuvo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string source = std::string(pattern) + "/GAME1.rom";
  TempDir dir;
  dir.makeFolder("know");
  FILE* out = std::fopen(source.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite("cross", 1, 5, out);
  std::fclose(out);
  EXPECT_EQ(moveWithoutReplacing(source, dir.at("know/Name.rom")), 0);
  EXPECT_EQ(dir.read("know/Name.rom"), "cross");
  // After a good move the source is gone and the unlink below finds nothing; it is there for a
  // failed one, since rmdir removes only an empty folder.
  EXPECT_NE(::access(source.c_str(), F_OK), 0);
  ::unlink(source.c_str());
  ::rmdir(pattern);
}

}  // namespace
}  // namespace kartuvo::platform

// Symbolic links planted in the catalogue folder by someone who may write
// it: nothing a run writes goes through one to another file. The files
// written anew replace the link (the file it led to stays as it was); the
// rename log, which is appended to, is never opened through one, and a link
// there stops -RENAME before anything changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

struct Planted {
  const char* file;     // where the link is planted
  const char* command;  // a run that writes that file anew
  const char* leadsTo;  // "" for a link that leads nowhere
};

const Planted kWrittenAnew[] = {
    {"list.txt", "-LIST", "victim"},
    {"list.txt", "-LIST", ""},
    {"system/roms.txt", "-RENAME", "victim"},
    {"system/roms.txt", "-ADD", ""},
    {"system/temp.txt", "-RENAME", "victim"},
    {"system/temp.txt", "-ADD", ""},
};

TEST(PlantedLinks, AFileWrittenAnewReplacesTheLinkAndLeavesItsFile) {
  for (const Planted& c : kWrittenAnew) {
    SCOPED_TRACE(std::string(c.file) + " by " + c.command + (*c.leadsTo ? " to a file" : " to nowhere"));
    TempDir dir, outside;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    putImage(dir, "a.rom", imageBytes(16384, 1));
    dir.write("system/msx.dat", recordBytes(1, "Alpha"));
    outside.write("victim", "another user's file\n");
    std::string target = outside.at(*c.leadsTo ? "victim" : "nowhere");
    ASSERT_EQ(::symlink(target.c_str(), dir.at(c.file).c_str()), 0);
    RunResult run = runKartuvo(dir, {c.command}, inboxOptions("\n"));
    EXPECT_EQ(run.status, 0) << lf(run.out);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(dir.isLink(c.file));
    EXPECT_TRUE(dir.exists(c.file));
    EXPECT_EQ(outside.read("victim"), "another user's file\n");
    EXPECT_FALSE(outside.exists("nowhere"));
    EXPECT_TRUE(scratchFiles(dir).empty());
  }
}

TEST(PlantedLinks, ALinkInTheLogsPlaceStopsRenameBeforeAnyChange) {
  for (bool leadsSomewhere : {true, false}) {
    SCOPED_TRACE(leadsSomewhere ? "to a file" : "to nowhere");
    TempDir dir, outside;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    const std::string image = imageBytes(16384, 1);
    putImage(dir, "a.rom", image);
    ASSERT_EQ(::chmod(dir.at("inbox/a.rom").c_str(), 0444), 0);
    dir.write("system/msx.dat", record(signatureOf(image), "Alpha"));
    outside.write("victim", "another user's file\n");
    std::string target = outside.at(leadsSomewhere ? "victim" : "nowhere");
    ASSERT_EQ(::symlink(target.c_str(), dir.at("knowroms.txt").c_str()), 0);
    RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, crlf(scanScreen(true, 1, 1)) + fatalReport("Path/File access error", "0305:0002"));
    EXPECT_EQ(run.err, "kartuvo: knowroms.txt: is a symbolic link; Kartuvo appends to no file through one\n");
    EXPECT_TRUE(dir.isLink("knowroms.txt"));
    EXPECT_EQ(outside.read("victim"), "another user's file\n");
    EXPECT_FALSE(outside.exists("nowhere"));
    // Not moved, and not even given its write permission back.
    EXPECT_EQ(dir.read("inbox/a.rom"), image);
    struct stat st;
    ASSERT_EQ(::stat(dir.at("inbox/a.rom").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_FALSE(dir.exists("know/Alpha.rom"));
  }
}

}  // namespace
}  // namespace kartuvo::testing

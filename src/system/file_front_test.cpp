// The front of the file layer: every public file operation asks the fault
// plan exactly once, with the kind of operation it is, and a rule for that
// kind fails it before the system is asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "files.h"
#include "support/e2e.h"

namespace kartuvo::platform {
namespace {

using kartuvo::testing::TempDir;

// A folder with a file "a.dat" (open for reading and writing) and a file
// "b.dat" for the operations that take a second name.
struct Scene {
  TempDir dir;
  FileHandle a, b;
  Scene() {
    dir.write("a.dat", "contents of a");
    dir.write("b.dat", "contents of b");
    EXPECT_EQ(::symlink("a.dat", dir.at("link").c_str()), 0);
    OpenRequest request;
    request.access = Access::ReadWrite;
    EXPECT_EQ(openFile(dir.at("a.dat"), request, a), 0);
    EXPECT_EQ(openFile(dir.at("b.dat"), request, b), 0);
  }
};

struct PlanGuard {
  std::uint64_t count = 0;
  explicit PlanGuard(const std::string& plan) {
    std::vector<FaultRule> rules;
    EXPECT_TRUE(parseFaultPlan(plan, rules)) << plan;
    setFaultPlan(rules);
    countOperations(&count);
  }
  ~PlanGuard() {
    countOperations(nullptr);
    setFaultPlan({});
  }
};

struct FrontCase {
  const char* operation;
  const char* kind;  // the rule's name of its kind of operation
  std::function<int(Scene&)> run;
  // The checks the system makes inside the operation, each asked on its
  // own: the look at an opened file, each read of a folder's entries.
  std::function<std::uint64_t()> inside = [] { return std::uint64_t{0}; };
};

// What the operations give back, which the cases do not look at.
struct Results {
  std::size_t got = 0;
  PathKind kind = PathKind::Missing;
  std::uint64_t number = 0, other = 0;
  bool same = false;
  unsigned mode = 0;
  EntryStatus status;
  std::string text;
  std::vector<FolderEntry> entries;
};
Results results;

std::vector<FrontCase> frontCases() {
  return {
      {"openFile", "open", [](Scene& s) { FileHandle h; return openFile(s.dir.at("a.dat"), OpenRequest{}, h); },
       [] { return std::uint64_t{1}; }},
      {"closeFile", "close", [](Scene& s) { return closeFile(s.a); }},
      {"readAt", "read", [](Scene& s) { char b[4]; return readAt(s.a, 0, b, sizeof b, results.got); }},
      {"writeAt", "write", [](Scene& s) { return writeAt(s.a, 0, "x", 1); }},
      {"appendBytes", "write", [](Scene& s) { return appendBytes(s.a, "x", 1); }},
      {"fileLength", "length", [](Scene& s) { return fileLength(s.a, results.number); }},
      {"truncateFile", "truncate", [](Scene& s) { return truncateFile(s.a, 1); }},
      {"syncFile", "sync", [](Scene& s) { return syncFile(s.a); }},
      {"syncFileData", "sync", [](Scene& s) { return syncFileData(s.a); }},
      {"pathKind", "stat", [](Scene& s) { return pathKind(s.dir.at("a.dat"), results.kind); }},
      {"fileIdentity", "stat", [](Scene& s) { return fileIdentity(s.dir.at("a.dat"), results.number, results.other); }},
      {"stillNamesFile", "stat", [](Scene& s) { return stillNamesFile(s.a, s.dir.at("a.dat"), results.same); }},
      {"permissionBits", "stat", [](Scene& s) { return permissionBits(s.dir.at("a.dat"), results.mode); }},
      {"entryStatus", "stat", [](Scene& s) { return entryStatus(s.dir.at("a.dat"), results.status); }},
      {"openFileStatus", "stat", [](Scene& s) { return openFileStatus(s.a, results.status); }},
      {"readLinkText", "stat", [](Scene& s) { return readLinkText(s.dir.at("link"), results.text); }},
      {"copyFileTimes", "chmod", [](Scene& s) { return copyFileTimes(s.b, s.a); }},
      {"setPermissionBits", "chmod", [](Scene& s) { return setPermissionBits(s.dir.at("a.dat"), 0644); }},
      {"setPermissionBits of an open file", "chmod", [](Scene& s) { return setPermissionBits(s.a, 0644); }},
      {"giveOwnerWrite", "chmod", [](Scene& s) { return giveOwnerWrite(s.dir.at("a.dat"), 0444); }},
      {"renamePath", "rename", [](Scene& s) { return renamePath(s.dir.at("b.dat"), s.dir.at("a.dat")); }},
      {"renameWithoutReplacing", "rename",
       [](Scene& s) { return renameWithoutReplacing(s.dir.at("b.dat"), s.dir.at("c.dat")); }},
      {"renameWithoutReplacingAsNamed", "rename",
       [](Scene& s) { return renameWithoutReplacingAsNamed(s.dir.at("b.dat"), s.dir.at("c.dat")); }},
      {"makeLink", "rename", [](Scene& s) { return makeLink("b.dat", s.dir.at("c.dat"), FileOwner{}); }},
      {"removeFile", "remove", [](Scene& s) { return removeFile(s.dir.at("b.dat")); }},
      {"makeFolder", "mkdir", [](Scene& s) { return makeFolder(s.dir.at("new")); }},
      {"lockFolder", "lock", [](Scene& s) { FileHandle h; return lockFolder(s.dir.path, h); }},
      // One read for each entry, "." and ".." among them, and one that
      // finds the end.
      {"listFolder", "list", [](Scene& s) { return listFolder(s.dir.path, results.entries); },
       [] { return results.entries.size() + 3; }},
  };
}

TEST(FileFront, EveryOperationAsksThePlanOnce) {
  for (const FrontCase& c : frontCases()) {
    Scene scene;
    PlanGuard plan("");
    EXPECT_EQ(c.run(scene), 0) << c.operation;
    EXPECT_EQ(plan.count, 1 + c.inside()) << c.operation << " asked the plan " << plan.count << " times";
  }
}

TEST(FileFront, ARuleForItsKindFailsTheOperation) {
  for (const FrontCase& c : frontCases()) {
    Scene scene;
    PlanGuard plan(std::string(c.kind) + "=EIO");
    EXPECT_EQ(c.run(scene), EIO) << c.operation;
    EXPECT_EQ(scene.dir.read("b.dat"), "contents of b") << c.operation << " was carried out all the same";
  }
}

// The lock file's opening and its lock are two operations, each asked once.
TEST(FileFront, ALockAsksForItsOpeningAndItsLock) {
  for (const char* kind : {"open", "lock"}) {
    Scene scene;
    PlanGuard plan(std::string(kind) + "=ENOLCK");
    FileHandle lock;
    EXPECT_EQ(lockFile(scene.dir.at("kartuvo.lck"), lock), ENOLCK) << kind;
    EXPECT_EQ(plan.count, std::string(kind) == "open" ? 1u : 2u) << kind;
  }
}

// The checks inside an operation fail it as the system's own failure would:
// a folder that breaks off while it is read, a look at the opened file that
// fails (a file the opening made goes again).
TEST(FileFront, AFailedCheckInsideFailsTheOperation) {
  {
    Scene scene;
    PlanGuard plan("readdir#2=EIO");
    bool brokenOff = false;
    EXPECT_EQ(listFolder(scene.dir.path, results.entries, &brokenOff), EIO);
    EXPECT_TRUE(brokenOff);
  }
  {
    Scene scene;
    PlanGuard plan("fstat@c.dat=EIO");
    OpenRequest request;
    request.access = Access::WriteOnly;
    request.create = true;
    FileHandle made;
    EXPECT_EQ(openFile(scene.dir.at("c.dat"), request, made), EIO);
    EXPECT_FALSE(scene.dir.exists("c.dat"));
  }
}

}  // namespace
}  // namespace kartuvo::platform

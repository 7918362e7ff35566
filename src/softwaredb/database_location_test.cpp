// Where the software database is looked for, and the one line a damaged
// one gives on standard error.
#include "database_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo {
namespace {

using kartuvo::testing::TempDir;

// The returned lookup owns a copy of the map, so it stays usable after this call. A missing name
// gives nullopt and a name set to "" gives an empty text, a difference softwareDatabaseCandidates
// acts on.
EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// One row of the table below: the environment and platform to ask for, and the whole list
// expected, so that a missing, extra or misplaced path fails.
struct PlacesCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool windows;
  std::vector<std::string> candidates;
};
// GoogleTest finds this by the parameter's type and prints the row's name in a failure instead of
// the object's bytes.
void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }

class DatabasePlaces : public ::testing::TestWithParam<PlacesCase> {};
TEST_P(DatabasePlaces, InOrder) {
  const PlacesCase& c = GetParam();
  EXPECT_EQ(softwareDatabaseCandidates(environmentOf(c.environment), c.windows), c.candidates);
}
// The rows with a chosen file expect it in front of the usual places, not instead of them. In the
// "windows" row HOME is set to show that it adds nothing there; "windows, chosen" leaves
// USERPROFILE out, so the Documents path is absent and two paths remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatabasePlaces,
    ::testing::Values(
        PlacesCase{"posix",
                   {{"HOME", "/home/ana"}},
                   false,
                   {"/home/ana/.openMSX/share/softwaredb.xml", "/usr/share/openmsx/softwaredb.xml",
                    "/usr/local/share/openmsx/softwaredb.xml"}},
        PlacesCase{"posix, chosen",
                   {{"HOME", "/home/ana"}, {"KARTUVO_SOFTWAREDB", "my db.xml"}},
                   false,
                   {"my db.xml", "/home/ana/.openMSX/share/softwaredb.xml", "/usr/share/openmsx/softwaredb.xml",
                    "/usr/local/share/openmsx/softwaredb.xml"}},
        PlacesCase{"posix, no home", {}, false,
                   {"/usr/share/openmsx/softwaredb.xml", "/usr/local/share/openmsx/softwaredb.xml"}},
        PlacesCase{"set and empty", {{"HOME", "/home/ana"}, {"KARTUVO_SOFTWAREDB", ""}}, false, {}},
        PlacesCase{"windows",
                   {{"USERPROFILE", "C:\\Users\\Ana"}, {"ProgramFiles", "C:\\Program Files"}, {"HOME", "/x"}},
                   true,
                   {"C:\\Users\\Ana\\Documents\\openMSX\\share\\softwaredb.xml",
                    "C:\\Program Files\\openMSX\\share\\softwaredb.xml"}},
        PlacesCase{"windows, chosen",
                   {{"KARTUVO_SOFTWAREDB", "D:\\msx\\softwaredb.xml"}, {"ProgramFiles", "C:\\Program Files"}},
                   true,
                   {"D:\\msx\\softwaredb.xml", "C:\\Program Files\\openMSX\\share\\softwaredb.xml"}},
        PlacesCase{"windows, set and empty", {{"KARTUVO_SOFTWAREDB", ""}, {"USERPROFILE", "C:\\Users\\Ana"}}, true,
                   {}}));

TEST(FindSoftwareDatabase, TheFirstPlaceThatExists) {
  TempDir dir;
  dir.write("second.xml", "<softwaredb/>");
  dir.write("third.xml", "<softwaredb/>");
  dir.makeFolder("folder.xml");
  EXPECT_EQ(findSoftwareDatabase({dir.at("missing.xml"), dir.at("second.xml"), dir.at("third.xml")}),
            dir.at("second.xml"));
  // A folder in the way is there: reading it then says what is wrong.
  EXPECT_EQ(findSoftwareDatabase({dir.at("folder.xml"), dir.at("second.xml")}), dir.at("folder.xml"));
  // The second path lacks even its folder; that too must count as missing, not as a place that
  // cannot be looked at.
  EXPECT_EQ(findSoftwareDatabase({dir.at("missing.xml"), dir.at("gone/missing.xml")}), "");
  EXPECT_EQ(findSoftwareDatabase({}), "");
}

// The process's own KARTUVO_SOFTWAREDB for the test's span.
struct ChosenDatabase {
  // The last argument lets setenv replace a value already set. The destructor removes the variable
  // even when a failed ASSERT leaves the test early, so a later test does not see this path.
  explicit ChosenDatabase(const std::string& path) { setenv("KARTUVO_SOFTWAREDB", path.c_str(), 1); }
  ~ChosenDatabase() { unsetenv("KARTUVO_SOFTWAREDB"); }
};

TEST(LoadSoftwareDatabase, ADamagedFileGivesOneLineAndWhatWasRead) {
  TempDir dir;
  dir.write("db.xml",
            "<?xml version=\"1.0\"?>\n<softwaredb>\n<software><title>Kept</title>"
            "<dump><rom><hash>0101010101010101010101010101010101010101</hash></rom></dump>"
            "<dump><rom></rom></dump>\n<dump><rom/></dump></software>\n</softwaredb>\n");
  ChosenDatabase chosen(dir.at("db.xml"));
  ::testing::internal::CaptureStderr();
  Console screen;
  SoftwareDatabase database = loadSoftwareDatabase(screen);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "kartuvo: " + dir.at("db.xml") + ": line 3: a dump without a SHA-1, passed over (and 1 more problem)\n");
  // An ASSERT, since the next line reads entries[0].
  ASSERT_EQ(database.entries.size(), 1u);
  EXPECT_EQ(database.entries[0].title, "Kept");
}

TEST(LoadSoftwareDatabase, SetAndEmptyReadsNoneAndSaysNothing) {
  ChosenDatabase chosen("");
  ::testing::internal::CaptureStderr();
  Console screen;
  // The empty value gives no candidates, so the load returns an empty table before any file is
  // read.
  SoftwareDatabase database = loadSoftwareDatabase(screen);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(database.path, "");
  EXPECT_TRUE(database.entries.empty());
}

}  // namespace
}  // namespace kartuvo

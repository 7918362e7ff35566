// -SHORT end to end: the order of the records, the progress lines, the
// working copy and its return, and the failures that must leave the database
// as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <random>
#include <thread>
#include <utility>

#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

const std::string kTitle = "Shorting database ... ";

std::string englishClosing(std::size_t count) {
  return closingSummary("ROMS on database: " + std::to_string(count) + " ");
}

// A record whose signature tells it apart from every other one.
std::string record(int id, const std::string& name) { return recordBytes(id, name); }

struct Entry {
  int id;
  std::string name;
};

std::string database(const std::vector<Entry>& entries) {
  std::string bytes;
  for (const Entry& entry : entries) bytes += record(entry.id, entry.name);
  return bytes;
}

// The progress lines of a redirected sort of `count` records: the line of
// the last comparison of each pass, written out here with plain numbers.
std::string progressLines(const std::string& label, std::size_t count) {
  std::string lines;
  for (std::size_t i = 1; i <= count; ++i)
    lines += label + " " + std::to_string(i) + " <=> " + std::to_string(count) + "  ->  " +
             std::to_string(100 * i / count) + " % \r\n";
  return lines;
}

std::map<std::string, std::string> catalogueFiles(const TempDir& dir, const std::string& database) {
  return {{"system/", ""}, {"system/lang.dat", dir.read("system/lang.dat")}, {"system/msx.dat", database}};
}

// The whole output of a sort that ends normally in English.
std::string sortScreen(std::size_t count) {
  return kTitle + progressLines("Done:", count) + "\r\n" + englishClosing(count);
}

TEST(DatabaseSort, EmptyDatabaseShowsOnlyTheTitle) {
  for (bool fileExists : {true, false}) {
    TempDir dir;
    dir.makeCatalogue(true);
    if (fileExists) dir.write("system/msx.dat", "");
    RunResult run = runKartuvo(dir, {"-SHORT"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kTitle + "\r\n" + englishClosing(0));
    EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, ""));
  }
}

TEST(DatabaseSort, LessThanOneRecordIsLeftAlone) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string partial = record(1, "B").substr(0, 111);
  dir.write("system/msx.dat", partial);
  RunResult run = runKartuvo(dir, {"-short"});
  EXPECT_EQ(run.out, kTitle + "\r\n" + englishClosing(0));
  EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, partial));
}

TEST(DatabaseSort, OneRecord) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string one = record(1, "Knightmare");
  dir.write("system/msx.dat", one);
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Shorting database ... Done: 1 <=> 1  ->  100 % \r\n\r\n" + englishClosing(1));
  EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, one));
}

// Redirected, each pass shows the line of its last comparison only.
TEST(DatabaseSort, FiveRecordsShowTheLastComparisonOfEachPass) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({{1, "E"}, {2, "C"}, {3, "D"}, {4, "A"}, {5, "B"}}));
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Shorting database ... Done: 1 <=> 5  ->  20 % \r\n"
            "Done: 2 <=> 5  ->  40 % \r\n"
            "Done: 3 <=> 5  ->  60 % \r\n"
            "Done: 4 <=> 5  ->  80 % \r\n"
            "Done: 5 <=> 5  ->  100 % \r\n"
            "\r\n" +
                englishClosing(5));
  EXPECT_EQ(dir.snapshot(),
            catalogueFiles(dir, database({{4, "A"}, {5, "B"}, {2, "C"}, {3, "D"}, {1, "E"}})));
}

TEST(DatabaseSort, SpanishTexts) {
  TempDir dir;
  dir.makeCatalogue(false);
  dir.write("system/msx.dat", database({{1, "B"}, {2, "A"}}));
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.out,
            "Ordenando la base de datos ... Completado: 1 <=> 2  ->  50 % \r\n"
            "Completado: 2 <=> 2  ->  100 % \r\n"
            "\r\n" +
                closingSummary("ROMS en la base de datos: 2 "));
  EXPECT_EQ(dir.read("system/msx.dat"), database({{2, "A"}, {1, "B"}}));
}

// The order the records end in; the signatures (ids) show which record went
// where, so equal names are told apart.
TEST(DatabaseSort, FinalOrder) {
  const struct {
    const char* what;
    std::vector<Entry> before;
    std::vector<Entry> after;
  } cases[] = {
      {"falling", {{1, "C"}, {2, "B"}, {3, "A"}}, {{3, "A"}, {2, "B"}, {1, "C"}}},
      {"equal keys are not stable", {{1, "B"}, {2, "B"}, {3, "A"}}, {{3, "A"}, {2, "B"}, {1, "B"}}},
      {"equal keys alone stay", {{1, "B"}, {2, "B"}, {3, "B"}}, {{1, "B"}, {2, "B"}, {3, "B"}}},
      {"upper case first", {{1, "abc"}, {2, "XYZ"}}, {{2, "XYZ"}, {1, "abc"}}},
      {"a prefix is smaller", {{1, "ABC_2"}, {2, "ABC"}}, {{2, "ABC"}, {1, "ABC_2"}}},
      {"_ after D", {{1, "ABC_2"}, {2, "ABCD"}}, {{2, "ABCD"}, {1, "ABC_2"}}},
      {"leading blanks do not count", {{1, "   B"}, {2, "A"}, {3, " C"}}, {{2, "A"}, {1, "   B"}, {3, " C"}}},
      {"names equal but for blanks are equal keys",
       {{1, "B"}, {2, "  B"}, {3, "A"}},
       {{3, "A"}, {2, "  B"}, {1, "B"}}},
      {"code page 437 letters last", {{1, "\xA4o"}, {2, "~"}, {3, "z"}}, {{3, "z"}, {2, "~"}, {1, "\xA4o"}}},
      {"a mix", {{1, "D"}, {2, "B"}, {3, "D"}, {4, "A"}, {5, "B"}, {6, "C"}, {7, "A"}},
       {{4, "A"}, {7, "A"}, {5, "B"}, {2, "B"}, {6, "C"}, {1, "D"}, {3, "D"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", database(c.before));
    RunResult run = runKartuvo(dir, {"-SHORT"});
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, sortScreen(c.before.size())) << c.what;
    EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, database(c.after))) << c.what;
  }
}

// The sort itself, as the records would go through it one exchange at a time.
std::vector<Entry> exchangeSorted(std::vector<Entry> entries) {
  auto key = [](const std::string& name) {
    std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
  };
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t j = i; j < entries.size(); ++j)
      if (key(entries[i].name) > key(entries[j].name)) std::swap(entries[i], entries[j]);
  return entries;
}

TEST(DatabaseSort, ManyEqualNamesEndAsTheExchangeSortLeavesThem) {
  std::mt19937 random(1211);
  const char* names[] = {"Zanac", "Zanac ", " Zanac", "Gradius", "Gradius_2", "Aleste", "aleste"};
  std::vector<Entry> entries;
  for (int id = 1; id <= 120; ++id) entries.push_back({id, names[random() % 7]});
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database(entries));
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sortScreen(entries.size()));
  EXPECT_EQ(dir.read("system/msx.dat"), database(exchangeSorted(entries)));
}

TEST(DatabaseSort, BytesAfterTheLastRecordStayAtTheEnd) {
  TempDir dir;
  dir.makeCatalogue(true);
  const std::string tail = "partial record bytes";
  dir.write("system/msx.dat", database({{1, "B"}, {2, "A"}}) + tail);
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.out, sortScreen(2));
  EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, database({{2, "A"}, {1, "B"}}) + tail));
}

TEST(DatabaseSort, ReplacedDatabaseKeepsItsPermissions) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", database({{1, "B"}, {2, "A"}}));
  ::chmod(dir.at("system/msx.dat").c_str(), 0640);
  runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(dir.read("system/msx.dat"), database({{2, "A"}, {1, "B"}}));
  struct stat st;
  ASSERT_EQ(::stat(dir.at("system/msx.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A sorted database is not written at all: with every write to a working
// copy made to fail, the run still ends normally.
TEST(DatabaseSort, AlreadySortedDatabaseIsNotWritten) {
  for (const std::vector<Entry>& entries :
       {std::vector<Entry>{{1, "A"}, {2, "B"}, {3, "C"}}, std::vector<Entry>{{1, "A"}, {2, "A"}, {3, "B"}}}) {
    TempDir dir;
    dir.makeCatalogue(true);
    const std::string sorted = database(entries);
    dir.write("system/msx.dat", sorted);
    RunResult run = runKartuvo(
        dir, {"-SHORT"}, {.faulty = true, .faults = "open@msx.da0=EACCES,write@msx.dat=ENOSPC"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, sortScreen(3));
    EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, sorted));
  }
}

TEST(DatabaseSort, LeftoverWorkingCopyIsReplaced) {
  for (bool sorted : {false, true}) {
    TempDir dir;
    dir.makeCatalogue(true);
    std::vector<Entry> entries = sorted ? std::vector<Entry>{{2, "A"}, {1, "B"}} : std::vector<Entry>{{1, "B"}, {2, "A"}};
    dir.write("system/msx.dat", database(entries));
    dir.write("system/msx.da0", database({{7, "Old"}, {8, "Older"}, {9, "Oldest"}}) + "rest");
    RunResult run = runKartuvo(dir, {"-SHORT"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, sortScreen(2));
    EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, database({{2, "A"}, {1, "B"}})));
  }
}

TEST(DatabaseSort, UpperCaseTreeFromADisk) {
  TempDir dir;
  dir.makeFolder("SYSTEM");
  dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
  dir.write("SYSTEM/MSX.DAT", database({{1, "B"}, {2, "A"}}));
  RunResult run = runKartuvo(dir, {"-SHORT"});
  EXPECT_EQ(run.out, sortScreen(2));
  EXPECT_EQ(dir.snapshot(), (std::map<std::string, std::string>{
                                {"SYSTEM/", ""},
                                {"SYSTEM/LANG.DAT", "ENGLISH\r\n"},
                                {"SYSTEM/MSX.DAT", database({{2, "A"}, {1, "B"}})}}));
}

// Each failure ends the run with the report and leaves system/msx.dat byte
// for byte as it was. The database is out of order, so a sort that went on
// would have changed it.
TEST(DatabaseSort, FailuresLeaveTheDatabaseAsItWas) {
  const std::string unsorted = database({{1, "C"}, {2, "B"}, {3, "A"}});
  const std::string lines = kTitle + progressLines("Done:", 3);
  const std::string dat = "system/msx.dat", da0 = "system/msx.da0";
  const struct {
    const char* faults;
    std::string out;
    std::string err;  // what failed, named on standard error
  } cases[] = {
      {"open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES", kTitle + fatalReport("Path/File access error", "0203:0002"),
       diagnosticLine(dat, "Permission denied")},
      {"open:rw@msx.dat=EROFS,open:w@msx.dat=EROFS", kTitle + fatalReport("Permission denied", "0203:0002"),
       diagnosticLine(dat, "Read-only file system")},
      {"read@msx.dat=EIO", kTitle + fatalReport("Device I/O error", "0203:0004"),
       diagnosticLine(dat, "Input/output error")},
      {"open@msx.da0=ENOSPC", kTitle + fatalReport("Disk full", "0203:0007"),
       diagnosticLine(da0, "No space left on device")},
      {"write@msx.da0=ENOSPC", lines + fatalReport("Disk full", "0203:0008"),
       diagnosticLine(da0, "No space left on device")},
      {"sync@msx.da0=EIO", lines + fatalReport("Device I/O error", "0203:000A"),
       diagnosticLine(da0, "Input/output error")},
      {"read@msx.da0=EIO", lines + fatalReport("Device I/O error", "0203:000C"),
       diagnosticLine(da0, "Input/output error")},
      {"stat@msx.dat=EIO", lines + fatalReport("Device I/O error", "0203:000E"),
       diagnosticLine(dat, "Input/output error")},
      {"chmod@msx.da0=EPERM", lines + fatalReport("Path/File access error", "0203:000F"),
       diagnosticLine(da0, "Operation not permitted")},
      {"close@msx.da0=EIO", lines + fatalReport("Device I/O error", "0203:0010"),
       diagnosticLine(da0, "Input/output error")},
      {"rename@msx.dat=EACCES", lines + "\r\n" + fatalReport("Path/File access error", "0203:0011"),
       diagnosticLine(dat, "Permission denied")},
      {"rename@msx.dat=EXDEV", lines + "\r\n" + fatalReport("Device I/O error", "0203:0011"),
       diagnosticLine(dat, "Invalid cross-device link")},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", unsorted);
    RunResult run = runKartuvo(dir, {"-SHORT"}, {.faulty = true, .faults = c.faults});
    EXPECT_EQ(run.status, 1) << c.faults;
    EXPECT_EQ(run.out, c.out) << c.faults;
    EXPECT_EQ(run.err, c.err) << c.faults;
    EXPECT_EQ(dir.read("system/msx.dat"), unsorted) << c.faults;
    // Nothing at all is made for a database that may not be written.
    if (std::string(c.faults).rfind("open:rw", 0) == 0) {
      EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, unsorted));
    }
  }
}

TEST(DatabaseSort, LeftoverThatCannotBeRemoved) {
  const std::string unsorted = database({{1, "B"}, {2, "A"}});
  {
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", unsorted);
    dir.write("system/msx.da0", "old working copy");
    RunResult run = runKartuvo(dir, {"-SHORT"}, {.faulty = true, .faults = "remove@msx.da0=EACCES"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kTitle + fatalReport("Path/File access error", "0203:0006"));
    EXPECT_EQ(dir.read("system/msx.dat"), unsorted);
    EXPECT_EQ(dir.read("system/msx.da0"), "old working copy");
  }
  {
    // A folder in the working copy's place is never renamed over the database.
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", unsorted);
    dir.makeFolder("system/msx.da0");
    RunResult run = runKartuvo(dir, {"-SHORT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kTitle + fatalReport("Path/File access error", "0203:0006"));
    EXPECT_EQ(dir.read("system/msx.dat"), unsorted);
  }
}

TEST(DatabaseSort, ReadOnlyDatabaseForARealUser) {
  TempDir dir;
  if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
  dir.makeCatalogue(true);
  const std::string unsorted = database({{1, "B"}, {2, "A"}});
  dir.write("system/msx.dat", unsorted);
  ::chmod(dir.at("system/msx.dat").c_str(), 0444);
  // The folder may be written, so only the check keeps the rename away.
  RunResult run = runKartuvo(dir, {"-SHORT"}, {.asNobody = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kTitle + fatalReport("Path/File access error", "0203:0002"));
  EXPECT_EQ(dir.snapshot(), catalogueFiles(dir, unsorted));
}

// The screen of a terminal as a program's output leaves it: 25 rows of 80
// columns, cursor moves, clearing, carriage returns and line ends.
std::vector<std::string> screenRows(const std::string& output) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  int row = 0, column = 0;
  for (std::size_t k = 0; k < output.size(); ++k) {
    char c = output[k];
    if (c == '\x1b' && k + 1 < output.size() && output[k + 1] == '[') {
      std::size_t end = k + 2;
      while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) ++end;
      std::string parameters = output.substr(k + 2, end - k - 2);
      char command = end < output.size() ? output[end] : 0;
      if (command == 'H') {
        int r = 1, col = 1;
        std::sscanf(parameters.c_str(), "%d;%d", &r, &col);
        row = r - 1;
        column = col - 1;
      } else if (command == 'J') {
        rows.assign(25, std::string(80, ' '));
      }
      k = end;
    } else if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      if (row < 24) ++row;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      if (column >= 80) {
        column = 0;
        if (row < 24) ++row;
      }
      rows[row][column++] = c;
    }
  }
  return rows;
}

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST(DatabaseSortAtATerminal, RowTwoEndsAsEveryLineWouldLeaveIt) {
  // 100 records as in the example of the tail; 10000 so that the row is also
  // repainted while the sorted records are written.
  for (int count : {100, 10000}) {
    TempDir dir;
    dir.makeCatalogue(true);
    std::vector<Entry> entries;
    for (int id = 1; id <= count; ++id) entries.push_back({id, "Game " + std::to_string(100000 - id)});
    dir.write("system/msx.dat", database(entries));
    PtySession session(dir, {"-SHORT"});
    ASSERT_EQ(session.waitExit(20000), 0);

    std::vector<std::string> rows = screenRows(session.screen);
    // The last comparison's line is the longest, so no tail of an earlier one
    // shows after it; its line end and the empty line follow.
    const std::string n = std::to_string(count);
    EXPECT_EQ(rows[0], padded(kTitle));
    EXPECT_EQ(rows[1], padded("Done: " + n + " <=> " + n + "  ->  100 % "));
    for (int r : {2, 3, 4, 5}) EXPECT_EQ(rows[r], padded("")) << r;
    EXPECT_EQ(rows[6], padded("Kartuvo 1.4.b.   (11/12/2000)"));
    EXPECT_EQ(rows[11], padded("ROMS on database: " + n + " "));

    // Far fewer repaints than the count x (count + 1) / 2 comparisons.
    std::size_t paints = 0;
    for (std::size_t at = session.screen.find("\x1b[2;1H"); at != std::string::npos;
         at = session.screen.find("\x1b[2;1H", at + 1))
      ++paints;
    EXPECT_GE(paints, 1u);
    EXPECT_LT(paints, 20u);

    std::vector<Entry> sorted(entries.rbegin(), entries.rend());
    EXPECT_EQ(dir.read("system/msx.dat"), database(sorted));
  }
}

// The working copy is read back and checked, a piece at a time, before it
// replaces the database: a copy changed after it was written (here while
// the run is held at its flush) is refused, and the database stays as it was.
TEST(Sort, ACopyThatDoesNotHoldTheRecordsIsRefused) {
  const struct {
    const char* label;
    const char* site;
    void (*spoil)(std::string& copy);
  } cases[] = {
      {"two records swapped", "0203:000D",
       [](std::string& copy) { std::swap_ranges(copy.begin(), copy.begin() + 112, copy.begin() + 112); }},
      {"one record twice", "0203:000D",
       [](std::string& copy) { std::copy(copy.begin(), copy.begin() + 112, copy.begin() + 224); }},
      {"a byte of the last record", "0203:000D", [](std::string& copy) { copy[copy.size() - 8] ^= 1; }},
      {"a byte after the last record", "0203:000D", [](std::string& copy) { copy.back() ^= 1; }},
      {"a record short", "0203:0012", [](std::string& copy) { copy.resize(copy.size() - 112); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    dir.makeCatalogue(true);
    // 9000 records: the check reads the copy in more than one piece.
    std::vector<Entry> entries;
    for (int i = 0; i < 9000; ++i) entries.push_back({i, "Game " + std::to_string(8999 - i)});
    const std::string before = database(entries) + "tail";
    dir.write("system/msx.dat", before);
    std::string arrived = dir.path + ".arrived", release = dir.path + ".release";
    ASSERT_EQ(::mkfifo(arrived.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
    int arrivedEnd = ::open(arrived.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(arrivedEnd, 0);
    RunOptions options;
    options.faulty = true;
    options.faults = "sync@msx.da0#1=PAUSE";
    options.env["KARTUVO_PAUSE_FIFOS"] = arrived + ":" + release;
    RunResult run;
    std::thread sorter([&] { run = runKartuvo(dir, {"-SHORT"}, options); });
    pollfd watch{arrivedEnd, POLLIN, 0};
    bool held = ::poll(&watch, 1, 10000) == 1;
    if (held) {
      std::string copy = dir.read("system/msx.da0");
      c.spoil(copy);
      dir.write("system/msx.da0", copy);
    }
    int releaseEnd = ::open(release.c_str(), O_WRONLY);
    ::write(releaseEnd, "G", 1);
    ::close(releaseEnd);
    sorter.join();
    ::close(arrivedEnd);
    ::unlink(arrived.c_str());
    ::unlink(release.c_str());
    ASSERT_TRUE(held) << "the run never reached its pause";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(fatalReport("Device I/O error", c.site)), std::string::npos) << lf(run.out);
    EXPECT_EQ(dir.read("system/msx.dat"), before);
    EXPECT_FALSE(dir.exists("system/msx.da0"));
  }
}

}  // namespace
}  // namespace kartuvo::testing

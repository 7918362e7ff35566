// -RENAME: known images moved into know/ under their catalogue names and
// logged, unknown ones reported, the rename log with its header, and the
// moves that cannot be done (a different file in the way), and know/ made
// where it is missing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

std::string unknown(bool english, const std::string& imageFile) {
  if (english) return "ROM " + imageFile + " unknow\nUse KARTUVO -ADD to add ROM to database\n\n";
  return "ROM " + imageFile + " no reconocida\nUsa KARTUVO -ADD para a\xA4" "adirla a la base de datos\n\n";
}

std::string notMoved(bool english, const std::string& imageFile, const std::string& reason) {
  return "ROM " + imageFile + (english ? " could not be moved\n" : " no se ha podido mover\n") + reason + "\n\n";
}

const char* kDifferentFile = "A different file with that name already exists in KNOW folder";

// What one run adds to the log: the header with its stamp, then the names.
std::string logRun(const std::string& stamp, const std::vector<std::string>& names) {
  std::string text = " \r\n \r\n \r\nKARTUVO log file   " + stamp + "\r\n \r\n";
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

std::vector<std::string> stampsIn(const std::string& log) {
  static const std::regex stamp("KARTUVO log file   (\\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d)\r\n");
  std::vector<std::string> found;
  for (std::sregex_iterator it(log.begin(), log.end(), stamp), end; it != end; ++it)
    found.push_back((*it)[1].str());
  return found;
}

struct TimedRun {
  RunResult result;
  std::time_t before = 0, after = 0;
};

TimedRun renameRun(const TempDir& dir, RunOptions options = inboxOptions()) {
  TimedRun run;
  run.before = std::time(nullptr);
  run.result = runKartuvo(dir, {"-RENAME"}, options);
  run.after = std::time(nullptr);
  return run;
}

// The stamp is the time of the run in UTC (the runs get TZ=UTC), rounded to
// the second, so it lies between the start and one second after the end.
bool stampDuring(const std::string& stamp, const TimedRun& run) {
  for (std::time_t t = run.before; t <= run.after + 1; ++t) {
    std::tm parts;
    ::gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%m-%d-%Y   %H:%M:%S", &parts);
    if (stamp == text) return true;
  }
  return false;
}

// Checks the log of a single run after `before` and returns its stamp.
std::string checkLog(const TempDir& dir, const TimedRun& run, const std::string& before,
                     const std::vector<std::string>& names) {
  std::string log = dir.read("knowroms.txt");
  std::vector<std::string> stamps = stampsIn(log);
  EXPECT_EQ(stamps.size(), stampsIn(before).size() + 1) << log;
  if (stamps.empty()) return "";
  const std::string& stamp = stamps.back();
  EXPECT_TRUE(stampDuring(stamp, run)) << stamp;
  EXPECT_EQ(log, before + logRun(stamp, names));
  return stamp;
}

struct Catalogue {
  TempDir dir;
  bool english;
  std::string database;
  explicit Catalogue(bool inEnglish = true, bool knowFolder = true) : english(inEnglish) {
    dir.makeCatalogue(english);
    dir.makeFolder("inbox");
    if (knowFolder) dir.makeFolder("know");
  }
  // An image in inbox/ and, when it has a name, its record.
  std::string add(const std::string& file, std::size_t size, unsigned seed, const std::string& name = "") {
    std::string image = imageBytes(size, seed);
    putImage(dir, file, image);
    if (!name.empty()) database += record(signatureOf(image), name);
    return image;
  }
  void writeDatabase() const { dir.write("system/msx.dat", database); }
};

TEST(RenameRoms, MovesKnownImagesAndLogsTheirNames) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    Catalogue c(english);
    std::string game1 = c.add("game1.rom", 16384, 1, "Super_Game~Demo~");
    std::string other = c.add("other.rom", 8192, 2);
    std::string zeta = c.add("zeta.rom", 32768, 3, "Alpha");
    c.writeDatabase();
    TimedRun run = renameRun(c.dir);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.out, crlf(scanScreen(english, 2, 3) + moved("game1.rom", "Super_Game~Demo~.rom") +
                                   unknown(english, "OTHER.rom") + moved("zeta.rom", "Alpha.rom") + counts(english, 2, 1) + closingSummary(english, 2)));
    std::string stamp = checkLog(c.dir, run, "", {"Super Game (Demo)", "Alpha"});
    auto expected = catalogueFiles(english, c.database,
                                   listingText({{"GAME1", "game1.rom", 16384},
                                                {"OTHER", "other.rom", 8192},
                                                {"ZETA", "zeta.rom", 32768}}),
                                   imageList({"GAME1", "OTHER", "ZETA"}));
    expected["inbox/"] = "";
    expected["inbox/other.rom"] = other;
    expected["know/"] = "";
    expected["know/Super_Game~Demo~.rom"] = game1;
    expected["know/Alpha.rom"] = zeta;
    expected["knowroms.txt"] = logRun(stamp, {"Super Game (Demo)", "Alpha"});
    expected["system/hashes.txt"] = hashLine(game1, "Super_Game~Demo~") + hashLine(zeta, "Alpha");
    EXPECT_EQ(c.dir.snapshot(), expected);
  }
}

TEST(RenameRoms, OnlyUnknownImagesStillLogAHeaderAfterEarlierRuns) {
  Catalogue c;
  c.add("a.rom", 16384, 1);
  c.writeDatabase();
  const std::string earlier = "Earlier run\r\n";
  c.dir.write("knowroms.txt", earlier);
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.status, 0);  // an unknown image is no failure
  EXPECT_EQ(run.result.out,
            crlf(scanScreen(true, 0, 1) + unknown(true, "A.rom") + counts(true, 0, 1) + closingSummary(true, 0)));
  std::string first = checkLog(c.dir, run, earlier, {});
  // A second run adds after the first; nothing is ever emptied.
  std::string afterFirst = c.dir.read("knowroms.txt");
  TimedRun again = renameRun(c.dir);
  checkLog(c.dir, again, afterFirst, {});
  EXPECT_EQ(c.dir.read("knowroms.txt").substr(0, afterFirst.size()), earlier + logRun(first, {}));
}

// An end-of-file mark among the last 128 bytes is where the log goes on; the
// mark itself is overwritten.
TEST(RenameRoms, LogGoesOnAtAnEndOfFileMark) {
  Catalogue c;
  c.add("a.rom", 16384, 1, "Alpha");
  c.writeDatabase();
  c.dir.write("knowroms.txt", "Old line\r\n\x1A");
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.out,
            crlf(scanScreen(true, 1, 1) + moved("a.rom", "Alpha.rom") + counts(true, 1, 0) + closingSummary(true, 1)));
  checkLog(c.dir, run, "Old line\r\n", {"Alpha"});
}

// A catalogue name may hold a Ctrl-Z (piped names keep their control bytes).
// Its log line keeps the byte, and the next run still appends after the
// whole log: only end-of-file marks that end the file are written over.
TEST(RenameRoms, ACtrlZInALoggedNameLosesNoLine) {
  Catalogue c;
  c.add("a.rom", 16384, 1, "Ctrl\x1AZ");
  c.add("b.rom", 16384, 2, "End\x1A");
  c.writeDatabase();
  TimedRun first = renameRun(c.dir);
  EXPECT_EQ(first.result.status, 0);
  std::string afterFirst = c.dir.read("knowroms.txt");
  std::string stamp = checkLog(c.dir, first, "", {"Ctrl\x1AZ", "End\x1A"});
  EXPECT_TRUE(c.dir.exists("know/Ctrl_Z.rom"));
  EXPECT_TRUE(c.dir.exists("know/End_.rom"));

  std::string image = imageBytes(16384, 3);
  putImage(c.dir, "c.rom", image);
  c.database += record(signatureOf(image), "Third");
  c.writeDatabase();
  TimedRun second = renameRun(c.dir);
  EXPECT_EQ(second.result.status, 0);
  checkLog(c.dir, second, afterFirst, {"Third"});
  EXPECT_EQ(c.dir.read("knowroms.txt").substr(0, afterFirst.size()),
            logRun(stamp, {"Ctrl\x1AZ", "End\x1A"}));
}

TEST(RenameRoms, FirstRecordOfASignatureNamesTheImage) {
  Catalogue c;
  std::string image = c.add("a.rom", 16384, 1, "First");
  c.database += record(signatureOf(image), "Second");
  c.writeDatabase();
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.out,
            crlf(scanScreen(true, 2, 1) + moved("a.rom", "First.rom") + counts(true, 1, 0) + closingSummary(true, 2)));
  checkLog(c.dir, run, "", {"First"});
  EXPECT_EQ(c.dir.read("know/First.rom"), image);
  EXPECT_FALSE(c.dir.exists("know/Second.rom"));
}

// Two images with the same signature go to the same file name. A second copy
// with the very same bytes ends as the one file; one that differs elsewhere
// is not put over the first.
// Two byte-identical copies go under the one name; an image with the same
// signature and other bytes is a variant: it stays in inbox/, said to
// resemble the record, and counts among the unknown images (no failure).
TEST(RenameRoms, SameSignatureTwice) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    Catalogue c(english);
    std::string image = c.add("a.rom", 16384, 1, "Twin");
    putImage(c.dir, "b.rom", image);
    std::string other = image;
    other[5] = static_cast<char>(other[5] ^ 0x55);  // outside the samples
    putImage(c.dir, "c.rom", other);
    c.writeDatabase();
    TimedRun run = renameRun(c.dir);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.out, crlf(scanScreen(english, 1, 3) + moved("a.rom", "Twin.rom") + moved("b.rom", "Twin.rom") +
                                   variantLines(english, "C.rom", "Twin") + counts(english, 2, 1) +
                                   closingSummary(english, 1)));
    EXPECT_EQ(run.result.err, "");
    checkLog(c.dir, run, "", {"Twin", "Twin"});
    EXPECT_EQ(c.dir.read("know/Twin.rom"), image);
    EXPECT_FALSE(c.dir.exists("inbox/a.rom"));
    EXPECT_FALSE(c.dir.exists("inbox/b.rom"));
    EXPECT_EQ(c.dir.read("inbox/c.rom"), other);
    EXPECT_EQ(c.dir.read("system/hashes.txt"), hashLine(image, "Twin"));
  }
}

TEST(RenameRoms, AFileOfTheSameNameInKnowIsKept) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    Catalogue c(english);
    std::string a = c.add("a.rom", 16384, 1, "Alpha");
    std::string b = c.add("b.rom", 16384, 2, "Beta");
    c.writeDatabase();
    c.dir.write("know/Alpha.rom", "the user's own file");
    TimedRun run = renameRun(c.dir);
    std::string reason = english ? kDifferentFile : "Ya existe un fichero distinto con ese nombre en KNOW";
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.out, crlf(scanScreen(english, 2, 2) + notMoved(english, "A.rom", reason) + moved("b.rom", "Beta.rom") +
                                   counts(english, 1, 0, 1) + closingSummary(english, 2)));
    checkLog(c.dir, run, "", {"Beta"});
    EXPECT_EQ(c.dir.read("know/Alpha.rom"), "the user's own file");
    EXPECT_EQ(c.dir.read("inbox/a.rom"), a);
    EXPECT_EQ(c.dir.read("know/Beta.rom"), b);
  }
}

// The move looks at a file already in know/ before it keeps it as the
// image's copy; when that look fails, the image is not moved and the file
// in know/ stays as it was, the same on every system.
TEST(RenameRoms, ATargetThatCannotBeLookedAtIsNotMovedOnto) {
  Catalogue c;
  std::string image = c.add("game1.rom", 16384, 1, "Game_One");
  c.writeDatabase();
  c.dir.write("know/Game_One.rom", image);
  RunOptions options = inboxOptions();
  options.faulty = true;
  options.faults = "stat@know/Game_One=EIO";
  TimedRun run = renameRun(c.dir, options);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out,
            crlf(scanScreen(true, 1, 1) + notMoved(true, "GAME1.rom", "System error: Input/output error") +
                 counts(true, 0, 0, 1) + closingSummary(true, 1)));
  checkLog(c.dir, run, "", {});
  EXPECT_EQ(c.dir.read("inbox/game1.rom"), image);
  EXPECT_EQ(c.dir.read("know/Game_One.rom"), image);
}

// A run in which no image could be moved must not look like a success to a
// script: the closing lines are the usual ones, the exit status is 1.
TEST(RenameRoms, ARunWhoseOnlyMoveFailedExitsWithOne) {
  Catalogue c;
  std::string a = c.add("a.rom", 16384, 1, "Alpha");
  c.writeDatabase();
  c.dir.write("know/Alpha.rom", "the user's own file");
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out, crlf(scanScreen(true, 1, 1) + notMoved(true, "A.rom", kDifferentFile) +
                                 counts(true, 0, 0, 1) + closingSummary(true, 1)));
  std::string stamp = checkLog(c.dir, run, "", {});
  auto expected = catalogueFiles(true, c.database, listingText({{"A", "a.rom", 16384}}), imageList({"A"}));
  expected["inbox/"] = "";
  expected["inbox/a.rom"] = a;
  expected["know/"] = "";
  expected["know/Alpha.rom"] = "the user's own file";
  expected["knowroms.txt"] = logRun(stamp, {});
  // The line the record was to learn went again with the move.
  expected["system/hashes.txt"] = "";
  EXPECT_EQ(c.dir.snapshot(), expected);
}

// A catalogue without know/: -RENAME makes it (the umask's permissions) and
// files the images in it as usual.
TEST(RenameRoms, MissingKnowFolderIsMade) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    Catalogue c(english, false);
    std::string a = c.add("a.rom", 16384, 1, "Alpha");
    std::string b = c.add("b.rom", 16384, 2);
    c.writeDatabase();
    TimedRun run = renameRun(c.dir);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.out, crlf(scanScreen(english, 1, 2) + moved("a.rom", "Alpha.rom") + unknown(english, "B.rom") +
                                   counts(english, 1, 1) + closingSummary(english, 1)));
    EXPECT_EQ(run.result.err, "");
    std::string stamp = checkLog(c.dir, run, "", {"Alpha"});
    auto expected = catalogueFiles(english, c.database,
                                   listingText({{"A", "a.rom", 16384}, {"B", "b.rom", 16384}}),
                                   imageList({"A", "B"}));
    expected["inbox/"] = "";
    expected["inbox/b.rom"] = b;
    expected["know/"] = "";
    expected["know/Alpha.rom"] = a;
    expected["knowroms.txt"] = logRun(stamp, {"Alpha"});
    expected["system/hashes.txt"] = hashLine(a, "Alpha");
    EXPECT_EQ(c.dir.snapshot(), expected);
    if (windowsBuildUnderWine()) continue;  // no permission bits there
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat(c.dir.at("know").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask);
  }
}

// A know/ that cannot be made ends the run before the scan, with the report
// and the system's reason; nothing is moved or logged.
TEST(RenameRoms, KnowFolderThatCannotBeMadeIsReported) {
  const struct {
    const char* error;
    const char* report;
    const char* reason;
  } cases[] = {{"EACCES", "Path/File access error", "Permission denied"},
               {"EROFS", "Permission denied", "Read-only file system"},
               {"ENOSPC", "Disk full", "No space left on device"}};
  for (const auto& f : cases) {
    SCOPED_TRACE(f.error);
    Catalogue c(true, false);
    c.add("a.rom", 16384, 1, "Alpha");
    c.writeDatabase();
    auto before = c.dir.snapshot();
    RunResult run = runKartuvo(c.dir, {"-RENAME"}, {.faulty = true, .faults = std::string("mkdir@know=") + f.error});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, fatalReport(f.report, "0109:0003"));
    EXPECT_EQ(run.err, diagnosticLine("know", f.reason));
    EXPECT_EQ(c.dir.snapshot(), before);
  }
}

// Names that a shell would read as syntax stay part of the one file name; a
// name from another program loses its blanks and backslashes in the file
// name but keeps them in the log.
TEST(RenameRoms, StoredNamesBecomeOneLiteralFileName) {
  Catalogue c;
  std::string meta = c.add("a.rom", 16384, 1, "Fun>Run&Co$HOME`id`'q'<x>!%PATH%#");
  std::string spaced = c.add("b.rom", 16384, 2, "Old Name\\Part~2~");
  std::string lead = c.add("c.rom", 16384, 3, "  Lead~In~");
  std::string dots = c.add("d.rom", 16384, 4, "..");
  std::string latin = c.add("e.rom", 16384, 5, "A\xA4o_Nuevo");
  c.writeDatabase();
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.out, crlf(scanScreen(true, 5, 5) + moved("a.rom", "Fun>Run&Co$HOME`id`'q'<x>!%PATH%#.rom") +
                                 moved("b.rom", "Old_Name_Part~2~.rom") + moved("c.rom", "Lead~In~.rom") +
                                 moved("d.rom", "__.rom") + moved("e.rom", "A\xA4o_Nuevo.rom") +
                                 counts(true, 5, 0) + closingSummary(true, 5)));
  std::string stamp = checkLog(c.dir, run, "",
                               {"Fun>Run&Co$HOME`id`'q'<x>!%PATH%#", "Old Name\\Part (2)", "Lead (In)", "..",
                                "A\xA4o Nuevo"});
  auto expected = catalogueFiles(true, c.database,
                                 listingText({{"A", "a.rom", 16384}, {"B", "b.rom", 16384},
                                              {"C", "c.rom", 16384}, {"D", "d.rom", 16384},
                                              {"E", "e.rom", 16384}}),
                                 imageList({"A", "B", "C", "D", "E"}));
  expected["inbox/"] = "";
  expected["know/"] = "";
  expected["know/Fun>Run&Co$HOME`id`'q'<x>!%PATH%#.rom"] = meta;
  expected["know/Old_Name_Part~2~.rom"] = spaced;
  expected["know/Lead~In~.rom"] = lead;
  expected["know/__.rom"] = dots;
  expected["know/A\xC3\xB1o_Nuevo.rom"] = latin;  // file names are UTF-8
  expected["knowroms.txt"] = logRun(stamp, {"Fun>Run&Co$HOME`id`'q'<x>!%PATH%#", "Old Name\\Part (2)",
                                            "Lead (In)", "..", "A\xA4o Nuevo"});
  expected["system/hashes.txt"] = hashLine(meta, "Fun>Run&Co$HOME`id`'q'<x>!%PATH%#") +
                                  hashLine(spaced, "Old Name\\Part~2~") + hashLine(lead, "  Lead~In~") +
                                  hashLine(dots, "..") + hashLine(latin, "A\xA4o_Nuevo");
  EXPECT_EQ(c.dir.snapshot(), expected);
}

// On Windows "<" and ">" cannot stand in a file name either (the name rules
// have made ":", "|", quotes and the others "_" already): they become "_",
// and a device's name (CON, COM1) gets a "_" after it, so that the image is
// never written to a device.
TEST(RenameRoms, StoredNamesBecomeWindowsFileNames) {
  if (!windowsBuildUnderWine()) GTEST_SKIP() << "the Windows build's file names, under Wine only";
  Catalogue c;
  std::string meta = c.add("a.rom", 16384, 1, "Fun>Run&Co<x>|\"q\":y");
  std::string device = c.add("b.rom", 16384, 2, "con");
  std::string numbered = c.add("c.rom", 16384, 3, "COM1");
  std::string plain = c.add("d.rom", 16384, 4, "Console");
  c.writeDatabase();
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.status, 0) << lf(run.result.out);
  std::map<std::string, std::string> know;
  for (const auto& [name, bytes] : c.dir.snapshot()) {
    if (name.rfind("know/", 0) == 0 && name != "know/") know[name] = bytes;
  }
  EXPECT_EQ(know, (std::map<std::string, std::string>{{"know/Fun_Run&Co_x___q__y.rom", meta},
                                                      {"know/con_.rom", device},
                                                      {"know/COM1_.rom", numbered},
                                                      {"know/Console.rom", plain}}));
}

// Long names and names that differ only in case have short aliases in the
// listing; every one of them is found again through its alias and moved.
TEST(RenameRoms, ImagesKnownByAliasesAreMoved) {
  Catalogue c;
  std::string longName = c.add("Game Name Long.rom", 16384, 1, "Long_Name");
  std::string upper = c.add("ABC.rom", 16384, 2, "Upper");
  std::string lower = c.add("abc.rom", 16384, 3, "Lower");
  std::string shouting = c.add("GAME1.ROM", 100, 4);
  c.writeDatabase();
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.out, crlf(scanScreen(true, 3, 4) + moved("ABC.rom", "Upper.rom") + unknown(true, "GAME1.rom") +
                                 moved("Game Name Long.rom", "Long_Name.rom") + moved("abc.rom", "Lower.rom") + counts(true, 3, 1) + closingSummary(true, 3)));
  checkLog(c.dir, run, "", {"Upper", "Long Name", "Lower"});
  EXPECT_EQ(c.dir.read("system/roms.txt"), imageList({"ABC", "GAME1", "GAMENA~1", "ABC~1"}));
  EXPECT_EQ(c.dir.read("know/Long_Name.rom"), longName);
  EXPECT_EQ(c.dir.read("know/Upper.rom"), upper);
  EXPECT_EQ(c.dir.read("know/Lower.rom"), lower);
  EXPECT_EQ(c.dir.read("inbox/GAME1.ROM"), shouting);
  EXPECT_FALSE(c.dir.exists("inbox/abc.rom"));
  EXPECT_FALSE(c.dir.exists("inbox/ABC.rom"));
  EXPECT_FALSE(c.dir.exists("inbox/Game Name Long.rom"));
}

// Read-only images get their write permission back before the first move.
TEST(RenameRoms, ReadOnlyImagesAreMadeWritable) {
  Catalogue c;
  c.add("a.rom", 16384, 1, "Alpha");
  c.add("b.rom", 16384, 2);
  c.writeDatabase();
  ASSERT_EQ(::chmod(c.dir.at("inbox/a.rom").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(c.dir.at("inbox/b.rom").c_str(), 0444), 0);
  TimedRun run = renameRun(c.dir);
  EXPECT_EQ(run.result.out, crlf(scanScreen(true, 1, 2) + moved("a.rom", "Alpha.rom") + unknown(true, "B.rom") +
                                 counts(true, 1, 1) + closingSummary(true, 1)));
  struct stat st;
  ASSERT_EQ(::stat(c.dir.at("know/Alpha.rom").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(c.dir.at("inbox/b.rom").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// An image that is gone when its turn comes is reported and not counted.
TEST(RenameRoms, AnImageThatWentAwayIsPassedOver) {
  for (bool english : {true, false}) {
    Catalogue c(english);
    std::string a = c.add("a.rom", 16384, 1, "Alpha");
    std::string b = c.add("b.rom", 16384, 2, "Beta");
    c.writeDatabase();
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = "open:r@inbox/a.rom=ENOENT";
    TimedRun run = renameRun(c.dir, options);
    std::string gone = english ? "The ROM A is no longer in INBOX folder\n"
                               : "La ROM A ya no esta en el directorio INBOX\n";
    EXPECT_EQ(run.result.out, crlf(scanScreen(english, 2, 2) + gone + moved("b.rom", "Beta.rom") + counts(english, 1, 0) +
                                   closingSummary(english, 2)));
    checkLog(c.dir, run, "", {"Beta"});
    EXPECT_EQ(c.dir.read("inbox/a.rom"), a);
    EXPECT_EQ(c.dir.read("know/Beta.rom"), b);
  }
}

TEST(RenameRoms, ALogThatCannotBeOpenedStopsBeforeAnyMove) {
  Catalogue c;
  std::string a = c.add("a.rom", 16384, 1, "Alpha");
  c.writeDatabase();
  RunOptions options = inboxOptions();
  options.faulty = true;
  options.faults = "open@knowroms.txt=EACCES";
  TimedRun run = renameRun(c.dir, options);
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out, crlf(scanScreen(true, 1, 1)) + fatalReport("Path/File access error", "0305:0002"));
  EXPECT_EQ(c.dir.read("inbox/a.rom"), a);
  EXPECT_FALSE(c.dir.exists("know/Alpha.rom"));
}

// The header reaches the file before the first move and each name line
// before its move, so a log that cannot be written stops the run with the log
// holding a line for every image moved but the one in hand; the log's one
// flush comes when every move is done.
TEST(RenameRoms, ALogThatCannotBeWrittenIsReported) {
  const struct {
    const char* faults;
    const char* site;
    std::string screen;
    bool header;                     // the header reached the log
    std::vector<std::string> names;  // the name lines after it
    std::vector<bool> moved;         // a.rom (Alpha), b.rom (Beta)
  } cases[] = {
      {"write@knowroms.txt#1=ENOSPC", "0306:0005", "", false, {}, {false, false}},
      // A name line that cannot be written stops the run before its move.
      {"write@knowroms.txt#2=ENOSPC", "0306:0006", "", true, {}, {false, false}},
      {"write@knowroms.txt#3=ENOSPC", "0306:0006", moved("a.rom", "Alpha.rom"), true, {"Alpha"}, {true, false}},
      // The log is flushed to the disk once, when every move is done.
      {"sync@knowroms.txt#1=ENOSPC", "0306:0008", moved("a.rom", "Alpha.rom") + moved("b.rom", "Beta.rom"), true,
       {"Alpha", "Beta"}, {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    Catalogue cat;
    const std::string images[] = {cat.add("a.rom", 16384, 1, "Alpha"), cat.add("b.rom", 16384, 2, "Beta")};
    cat.writeDatabase();
    cat.dir.write("knowroms.txt", "Kept\r\n");
    RunOptions options = inboxOptions();
    options.faulty = true;
    options.faults = c.faults;
    TimedRun run = renameRun(cat.dir, options);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.out, crlf(scanScreen(true, 2, 2) + c.screen) + fatalReport("Disk full", c.site));
    std::string log = cat.dir.read("knowroms.txt");
    std::vector<std::string> stamps = stampsIn(log);
    ASSERT_EQ(stamps.size(), c.header ? 1u : 0u) << log;
    EXPECT_EQ(log, "Kept\r\n" + (c.header ? logRun(stamps[0], c.names) : ""));
    const char* inbox[] = {"inbox/a.rom", "inbox/b.rom"};
    const char* know[] = {"know/Alpha.rom", "know/Beta.rom"};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(cat.dir.exists(know[i]), c.moved[i]) << know[i];
      EXPECT_EQ(cat.dir.exists(inbox[i]), !c.moved[i]) << inbox[i];
      EXPECT_EQ(cat.dir.read(c.moved[i] ? know[i] : inbox[i]), images[i]);
    }
  }
}

// Ctrl+C in the middle of a long run: every image already in know/ has its
// line in the log, and no line names an image that was not moved. Only the
// move under way when the key came may still lack its line.
TEST(RenameRoms, ImagesMovedBeforeABreakAreLogged) {
  constexpr unsigned kImages = 5000;
  // The key goes in once the first image is in know/; should the whole run be
  // over by then (a machine under load), it is tried again.
  for (int attempt = 1;; ++attempt) {
    ASSERT_LE(attempt, 3) << "the run could not be broken off before its end";
    Catalogue c;
    for (unsigned i = 0; i < kImages; ++i) {
      char file[16], name[16];
      std::snprintf(file, sizeof file, "g%05u.rom", i);
      std::snprintf(name, sizeof name, "N%05u", i);
      c.add(file, 300, i + 1, name);
    }
    c.writeDatabase();
    PtySession session(c.dir, {"-RENAME"}, {{"TZ", "UTC"}});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (entriesOf(c.dir.at("know")).empty() && std::chrono::steady_clock::now() < deadline)
      session.waitFor("\x7f never shown", 1);  // keeps the terminal drained
    session.send("\x03");
    int status = session.waitExit(20000);
    std::size_t left = entriesOf(c.dir.at("inbox")).size();
    if (status == 0 && left == 0) continue;
    EXPECT_EQ(status, 130);

    std::set<std::string> moved;
    for (const std::string& file : entriesOf(c.dir.at("know"))) moved.insert(file.substr(0, file.size() - 4));
    ASSERT_FALSE(moved.empty());
    ASSERT_GT(left, 0u);
    ASSERT_EQ(left, kImages - moved.size());

    std::string log = c.dir.read("knowroms.txt");
    ASSERT_EQ(stampsIn(log).size(), 1u) << log.substr(0, 200);
    std::string header = logRun(stampsIn(log)[0], {});
    ASSERT_EQ(log.substr(0, header.size()), header);
    std::set<std::string> logged;
    std::size_t at = header.size();
    while (at < log.size()) {
      std::size_t end = log.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "a line cut in two";
      logged.insert(log.substr(at, end - at));
      at = end + 2;
    }
    // Every image in know/ has its line; only the image whose move the break
    // stopped may have its line without being moved.
    for (const std::string& name : moved) EXPECT_EQ(logged.count(name), 1u) << name << " moved, not logged";
    EXPECT_LE(logged.size(), moved.size() + 1) << logged.size() << " logged, " << moved.size() << " moved";
    return;
  }
}

TEST(RenameRoms, NamesAreHighlightedOnATerminal) {
  Catalogue c;
  c.add("a.rom", 16384, 1);
  c.add("b.rom", 16384, 2, "Beta");
  c.writeDatabase();
  c.dir.write("know/Beta.rom", "other");
  PtySession session(c.dir, {"-RENAME"});
  EXPECT_EQ(session.waitExit(), 1);  // b.rom was not moved
  EXPECT_NE(session.screen.find("ROM \x1b[97mA.rom\x1b[0m unknow"), std::string::npos) << session.screen;
  EXPECT_NE(session.screen.find("ROM \x1b[97mB.rom\x1b[0m could not be moved"), std::string::npos)
      << session.screen;
}

// Whatever the names and answers, a round of -ADD and -RENAME touches only
// inbox/, know/, system/, knowroms.txt (and list.txt, which it never writes).
TEST(InboxFiles, NothingElseIsCreatedOrChanged) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  dir.makeFolder("other");
  dir.write("notes.txt", "my notes");
  dir.write("other/x.rom", "not in inbox");
  dir.write("top.rom", "not in inbox either");
  dir.write("HOME", "a file a shell could clobber");
  std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2), d = imageBytes(100, 3);
  putImage(dir, "a.rom", a);
  putImage(dir, "Long File Name.rom", b);
  putImage(dir, "d.rom", d);
  auto outside = [&dir] {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : dir.snapshot()) {
      bool ours = name.rfind("inbox/", 0) == 0 || name.rfind("know/", 0) == 0 ||
                  name.rfind("system/", 0) == 0 || name == "knowroms.txt" || name == "list.txt";
      if (!ours) files[name] = bytes;
    }
    return files;
  };
  auto before = outside();
  RunResult add = runKartuvo(dir, {"-ADD"}, inboxOptions("\"x > y & z; rm -rf . | cat\"\nFun>Run&Co$HOME\n\n"));
  EXPECT_EQ(add.status, 0);
  TimedRun rename = renameRun(dir);
  EXPECT_EQ(rename.result.status, 0);
  EXPECT_EQ(outside(), before);
  // The listing shows LONGFI~1 first, then A and D.
  EXPECT_EQ(dir.read("know/x_>_y_&_z__rm_-rf_____cat.rom"), b);
  EXPECT_EQ(dir.read("know/Fun>Run&Co$HOME.rom"), a);
  EXPECT_EQ(dir.read("inbox/d.rom"), d);
}

// The move's line names the real files: in redirected output their
// characters in code page 437, "?" for one it does not have; at a UTF-8
// terminal as they are, at another terminal in code page 437 too.
TEST(RenameRoms, MoveLinesShowTheRealNames) {
  const std::string anyo = "A\xC3\xB1o Nuevo.rom", book = "\xE6\x9C\xAC.rom";
  auto prepare = [&](Catalogue& c) {
    std::string first = c.add(anyo, 16384, 1, "Happy~2000~");
    std::string second = c.add(book, 16384, 2, "Libro_A\xA4o");
    c.writeDatabase();
    return std::make_pair(first, second);
  };
  {
    Catalogue c;
    auto [first, second] = prepare(c);
    TimedRun run = renameRun(c.dir);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.out, crlf(scanScreen(true, 2, 2) + moved("A\xA4o Nuevo.rom", "Happy~2000~.rom") +
                                   moved("?.rom", "Libro_A\xA4o.rom") + counts(true, 2, 0) +
                                   closingSummary(true, 2)));
    EXPECT_EQ(c.dir.read("know/Happy~2000~.rom"), first);
    EXPECT_EQ(c.dir.read("know/Libro_A\xC3\xB1o.rom"), second);
  }
}

TEST(RenameRoms, MoveLinesShowTheRealNamesAtATerminal) {
  const std::string anyo = "A\xC3\xB1o Nuevo.rom", book = "\xE6\x9C\xAC.rom";
  auto prepare = [&](Catalogue& c) {
    c.add(anyo, 16384, 1, "Happy~2000~");
    c.add(book, 16384, 2, "Libro_A\xA4o");
    c.writeDatabase();
  };
  const struct {
    const char* locale;
    std::string first, second;
  } terminals[] = {
      {"C.UTF-8", "inbox/" + anyo + " => know/Happy~2000~.rom [ok]",
       "inbox/" + book + " => know/Libro_A\xC3\xB1o.rom [ok]"},
      {"C", "inbox/A\xA4o Nuevo.rom => know/Happy~2000~.rom [ok]", "inbox/?.rom => know/Libro_A\xA4o.rom [ok]"},
  };
  for (const auto& t : terminals) {
    SCOPED_TRACE(t.locale);
    Catalogue c;
    prepare(c);
    PtySession session(c.dir, {"-RENAME"}, {{"TZ", "UTC"}, {"LANG", t.locale}, {"LC_ALL", t.locale}});
    ASSERT_TRUE(session.waitFor("unknow ROMS"));
    EXPECT_EQ(session.waitExit(), 0);
    // Each line, then the empty line after the image.
    EXPECT_NE(session.screen.find(t.first + "\r\r\n\r\r\n"), std::string::npos) << session.screen;
    EXPECT_NE(session.screen.find(t.second + "\r\r\n\r\r\n"), std::string::npos) << session.screen;
  }
}

}  // namespace
}  // namespace kartuvo::testing

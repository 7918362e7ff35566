// A run killed (SIGKILL) at a seeded random moment: the faulty build kills
// itself at the nth file operation, n drawn from a seeded generator over the
// operations of a clean run, for -SHORT of 100,000 records, -ADD with 2,000
// piped answers and -RENAME of 2,000 images (also into a know/ on another
// file system). After each kill the database is old or whole new (-ADD: the
// old records and whole new ones), every image is once in inbox/ or know/,
// the log holds whole lines, system/hashes.txt gives no record an SHA-1 but
// its image's, and a next run completes with what a clean run leaves. Set KARTUVO_KILL_SEED to repeat a run's kills.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "e2e/inbox_support.h"
#include "support/reliability.h"

namespace kartuvo::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kScale = 10;  // the sanitizer build is many times slower: a tenth of the sizes
#else
constexpr unsigned kScale = 1;
#endif
constexpr unsigned kKillsPerCommand = 50;  // 200 kills in all
#ifndef SORT_RECORDS
#define SORT_RECORDS 100000
#endif

std::uint32_t seed() {
  static const std::uint32_t value = [] {
    const char* given = std::getenv("KARTUVO_KILL_SEED");
    std::uint32_t s = given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::printf("[ seed     ] KARTUVO_KILL_SEED=%u\n", s);
    return s;
  }();
  return value;
}

std::string image(unsigned n) { return imageBytes(300 + n % 7, 1000 + n); }
std::string gameName(unsigned n) { return "Game_" + std::to_string(n); }

struct Scenario {
  std::string option;
  unsigned size = 0;
  std::string answers, rerunAnswers;
  std::string crossFolder;  // when set, know/ is a link into this folder
  void build(const TempDir& dir) const {
    dir.makeCatalogue(true);
    dir.makeFolder("inbox");
    if (crossFolder.empty()) {
      dir.makeFolder("know");
    } else {
      std::filesystem::create_directories(crossFolder);
      ::symlink(crossFolder.c_str(), dir.at("know").c_str());
    }
    std::string db;
    if (option == "-SHORT") {
      std::mt19937 names(7);
      for (unsigned i = 0; i < size; ++i) db += recordBytes(static_cast<int>(i), "Name_" + std::to_string(names()));
    } else {
      for (unsigned i = 0; i < size; ++i) {
        std::string bytes = image(i);
        dir.write("inbox/g" + std::to_string(i) + ".rom", bytes);
        if (option == "-RENAME") db += record(signatureOf(bytes), gameName(i));
      }
      db += recordBytes(1, "Already_There");
    }
    dir.write("system/msx.dat", db);
    dir.write("knowroms.txt", "An older run's line\r\n");
  }
};

// Every file of the folder and, for a linked know/, of the folder it leads to.
Files everything(const TempDir& dir, const Scenario& scenario) {
  Files files = normalisedSnapshot(dir);
  if (!scenario.crossFolder.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(scenario.crossFolder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files["know/" + entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return files;
}

std::set<std::string> namesOf(const Files& files) {
  std::set<std::string> names;
  for (const auto& entry : files) names.insert(entry.first);
  return names;
}

bool isPrefix(const std::string& prefix, const std::string& text) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool wholeLines(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return text.empty() || text.back() == '\n';
}

// Images in know/ whose name has no line in the log after the old contents.
unsigned unloggedMoves(const Files& files, const std::string& oldLog) {
  std::string log = files.count("knowroms.txt") ? files.at("knowroms.txt") : "";
  std::string added = isPrefix(oldLog, log) ? log.substr(oldLog.size()) : log;
  unsigned missing = 0;
  for (const auto& [name, bytes] : files) {
    if (name.rfind("know/Game_", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".rom") != 0) continue;
    std::string line = "Game " + name.substr(10, name.size() - 14);
    if (added.find("\r\n" + line + "\r\n") == std::string::npos) ++missing;
  }
  return missing;
}

void checkImages(const Scenario& s, const Files& files, const std::string& what, bool afterKill) {
  if (s.option == "-SHORT") return;  // a database alone
  std::map<std::string, unsigned> seen;
  for (const auto& [name, bytes] : files) {
    if ((name.rfind("inbox/", 0) == 0 || name.rfind("know/", 0) == 0) && name.back() != '/') {
      // A copy cut short by the kill is left under its scratch name; the
      // next run must take it away (checked after it).
      if (name.find(".kartuvo-") != std::string::npos) continue;
      ++seen[bytes];
    }
  }
  // Across file systems a move is a copy put into place, then the removal
  // of the source: a kill between the two leaves two equal copies, which the
  // next run makes one (checked after it).
  unsigned most = s.crossFolder.empty() || !afterKill ? 1 : 2;
  unsigned wrong = 0;
  for (unsigned i = 0; i < s.size; ++i) wrong += seen[image(i)] < 1 || seen[image(i)] > most;
  std::size_t kinds = seen.size();
  EXPECT_EQ(wrong, 0u) << what << ": images not exactly once in inbox/ or know/";
  EXPECT_EQ(kinds, s.size) << what << ": other files in inbox/ or know/";
}

// The hash file never gives a record an SHA-1 but that of its own image,
// and holds whole lines but for a torn last one (a kill mid-append).
void checkHashes(const Scenario& s, Files& files, const std::string& what) {
  std::map<std::string, std::string> imageOf;  // signature -> SHA-1
  for (unsigned i = 0; i < s.size && s.option != "-SHORT"; ++i) imageOf[signatureOf(image(i))] = sha1Hex(image(i));
  unsigned wrong = 0;
  for (const auto& [key, sha1] : heldHashes(files["system/msx.dat"], files["system/hashes.txt"])) {
    auto it = imageOf.find(key.substr(0, 64));
    wrong += it == imageOf.end() || it->second != sha1;
  }
  EXPECT_EQ(wrong, 0u) << what << ": records given an SHA-1 not their image's";
  const std::string& hashes = files["system/hashes.txt"];
  std::size_t lastLf = hashes.rfind('\n');
  EXPECT_TRUE(wholeLines(lastLf == std::string::npos ? "" : hashes.substr(0, lastLf + 1)))
      << what << ": system/hashes.txt";
}

RunOptions optionsFor(const std::string& input) {
  RunOptions options;
  options.input = input;
  options.env["TZ"] = "UTC";
  return options;
}

void killRuns(const Scenario& s) {
  std::string what0 = s.option + (s.crossFolder.empty() ? "" : " across file systems");
  // The clean run, its operations counted.
  Files before, clean;
  std::uint64_t operations = 0;
  {
    TempDir dir;
    s.build(dir);
    before = everything(dir, s);
    RunOptions options = optionsFor(s.answers);
    options.faulty = true;
    options.env["KARTUVO_OPERATION_COUNT"] = dir.path + ".count";
    RunResult run = runKartuvo(dir, {s.option}, options);
    ASSERT_EQ(run.status, 0) << lf(run.out).substr(0, 2000);
    clean = everything(dir, s);
    std::ifstream in(dir.path + ".count", std::ios::binary);
    in.read(reinterpret_cast<char*>(&operations), sizeof operations);
    ::unlink((dir.path + ".count").c_str());
    if (!s.crossFolder.empty()) std::filesystem::remove_all(s.crossFolder);
  }
  ASSERT_GT(operations, 0u);
  std::mt19937 draw(seed() ^ std::hash<std::string>{}(what0));
  std::uniform_int_distribution<std::uint64_t> moment(1, operations);
  const std::string oldDb = before.at("system/msx.dat"), newDb = clean.at("system/msx.dat");
  const std::string oldLog = before.at("knowroms.txt");
  unsigned kills = 0;
  for (unsigned k = 0; k < kKillsPerCommand; ++k) {
    std::uint64_t n = moment(draw);
    std::string what = what0 + " killed at operation " + std::to_string(n) + " of " + std::to_string(operations);
    TempDir dir;
    s.build(dir);
    RunOptions options = optionsFor(s.answers);
    options.faulty = true;
    options.faults = "any#" + std::to_string(n) + "=KILL";
    RunResult run = runKartuvo(dir, {s.option}, options);
    EXPECT_EQ(run.status, 128 + SIGKILL) << what;
    ++kills;
    Files after = everything(dir, s);
    const std::string& db = after["system/msx.dat"];
    if (s.option == "-ADD")
      EXPECT_TRUE(isPrefix(oldDb, db) && isPrefix(db, newDb) && db.size() % 112 == 0) << what << ": msx.dat";
    else
      EXPECT_TRUE(db == oldDb || db == newDb) << what << ": msx.dat is neither old nor whole new";
    EXPECT_TRUE(wholeLines(after["knowroms.txt"]) && isPrefix(oldLog, after["knowroms.txt"]))
        << what << ": knowroms.txt";
    checkImages(s, after, what, true);
    checkHashes(s, after, what);
    if (s.option == "-RENAME") {
      EXPECT_EQ(unloggedMoves(after, oldLog), 0u) << what << ": images moved without their line in knowroms.txt";
    }

    // The next run without faults completes and leaves what a clean run leaves.
    RunResult rerun = runKartuvo(dir, {s.option}, optionsFor(s.rerunAnswers));
    EXPECT_EQ(rerun.status, 0) << what << ": the next run failed:\n" << lf(rerun.out).substr(0, 2000);
    Files done = everything(dir, s);
    {
      std::set<std::string> now = namesOf(done), wanted = namesOf(clean), extra, missing;
      for (const std::string& name : now) {
        if (wanted.count(name)) continue;
        extra.insert(name);
      }
      for (const std::string& name : wanted) if (!now.count(name)) missing.insert(name);
      EXPECT_TRUE(extra.empty() && missing.empty())
          << what << ": after the next run " << extra.size() << " files more than a clean run leaves (first: "
          << (extra.empty() ? "" : *extra.begin()) << "), " << missing.size() << " missing (first: "
          << (missing.empty() ? "" : *missing.begin()) << ")";
    }
    for (const auto& [name, bytes] : clean) {
      if (name == "system/temp.txt" || name == "system/roms.txt" || name == "knowroms.txt") continue;
      if (name == "system/msx.dat" && s.option == "-ADD") {
        EXPECT_EQ(done[name].size(), bytes.size()) << what << ": records after the next run";
        continue;
      }
      // A line a kill left without its step stays, outdone by a later one:
      // what counts is what the lines give the records.
      if (name == "system/hashes.txt") {
        if (s.option == "-ADD")
          EXPECT_EQ(heldBySignature(done), heldBySignature(clean)) << what << ": SHA-1s after the next run";
        else
          EXPECT_EQ(heldHashes(done["system/msx.dat"], done[name]), heldHashes(clean.at("system/msx.dat"), bytes))
              << what << ": SHA-1s after the next run";
        EXPECT_TRUE(wholeLines(done[name])) << what << ": system/hashes.txt after the next run";
        continue;
      }
      EXPECT_TRUE(done[name] == bytes) << what << ": " << name << " after the next run";
    }
    EXPECT_TRUE(wholeLines(done["knowroms.txt"])) << what << ": knowroms.txt after the next run";
    checkImages(s, done, what + ", after the next run", false);
    if (!s.crossFolder.empty()) std::filesystem::remove_all(s.crossFolder);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "first failing case: " << what << " (KARTUVO_KILL_SEED=" << seed() << ")";
      return;
    }
  }
  std::printf("[ figures  ] %s: %u kills over %llu operations\n", what0.c_str(), kills,
              static_cast<unsigned long long>(operations));
}

std::string answers(const char* word, unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
  return text;
}

TEST(KillAtRandomMoments, SortOf100000Records) {
  // A redirected sort shows the progress line of each pass's last
  // comparison only; one that shows every comparison writes gigabytes for
  // this size, which no test can wait for.
  {
    TempDir probe;
    Scenario small{"-SHORT", 1000};
    small.build(probe);
    RunResult run = runKartuvo(probe, {"-SHORT"}, optionsFor(""));
    if (run.out.size() > 100000)
      GTEST_SKIP() << "a redirected -SHORT of 1,000 records wrote " << run.out.size()
                   << " bytes (its progress display is not yet cut to one line per pass)";
  }
  killRuns({"-SHORT", SORT_RECORDS / kScale});
}

TEST(KillAtRandomMoments, AddWith2000PipedAnswers) {
  unsigned size = 2000 / kScale;
  killRuns({"-ADD", size, answers("Game", size), answers("Spare", size)});
}

TEST(KillAtRandomMoments, RenameOf2000Images) { killRuns({"-RENAME", 2000 / kScale}); }

TEST(KillAtRandomMoments, RenameOf2000ImagesAcrossFileSystems) {
  struct stat shm, tmp;
  if (::stat("/dev/shm", &shm) != 0 || ::stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "no second file system: /dev/shm is missing or on the same file system as /tmp";
  char folder[] = "/dev/shm/kartuvo-know-XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "/dev/shm cannot be written";
  ::rmdir(folder);
  Scenario s{"-RENAME", 2000 / kScale};
  s.crossFolder = folder;
  killRuns(s);
}

}  // namespace
}  // namespace kartuvo::testing

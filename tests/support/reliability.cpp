#include "support/reliability.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {

namespace {

// The size and seed are all that is needed to make the bytes again, so the file and the signature
// in its record come from the same pair.
struct FixtureImage {
  std::string file;
  std::size_t size;
  unsigned seed;
  std::string name;  // its record's name; empty: unknown
};

// Order and content both matter: fixtureDatabase takes entries 0 and 1 as the images with records,
// and fixtureImages is keyed by bytes, so two entries with equal bytes would merge into one.
const std::vector<FixtureImage>& imageTable() {
  static const std::vector<FixtureImage> images = {
      {"known1.rom", 16384, 11, "Known_One"},
      {"Known Two Long.rom", 8192, 12, "Known~Two~"},
      {"new1.rom", 16384, 13, ""},
      {"New Image Long.rom", 4096, 14, ""},
      {"tiny.rom", 100, 15, ""},
  };
  return images;
}

// Images filed in know/ before the run, for -CHECK: Zulu's without a line
// (it learns its SHA-1), and Mike's under another name with Mike's line (a
// rename a kill interrupted, which it finishes). No other command touches
// them: no image of inbox/ has their signatures and -EDIT's search misses
// their names.
struct FiledFixtureImage {
  std::string file;
  int record;  // the number recordBytes made its record with
  std::string name;
  unsigned seed;
};

const std::vector<FiledFixtureImage>& filedImageTable() {
  static const std::vector<FiledFixtureImage> images = {
      {"know/Zulu.rom", 1, "Zulu", 21},
      {"know/Mike_Old.rom", 6, "Mike", 22},
  };
  return images;
}

std::string filedImageBytes(const FiledFixtureImage& image) {
  return imageWithSignature(16384, image.seed, recordBytes(image.record, image.name).substr(0, 64));
}

// The six records, in file order: unsorted, two of them the known images'.
std::string fixtureDatabase() {
  const auto& images = imageTable();
  return recordBytes(1, "Zulu") + record(signatureOf(imageBytes(images[0].size, images[0].seed)), images[0].name) +
         recordBytes(3, "Alpha") + record(signatureOf(imageBytes(images[1].size, images[1].seed)), images[1].name) +
         recordBytes(5, "Beta") + recordBytes(6, "Mike");
}

// The rename log lines of the known images, by their file in know/.
const std::map<std::string, std::string>& logLineOfMovedImage() {
  // The log spells a name differently from the file, so each pair is written out:
  // know/Known~Two~.rom is logged as "Known (Two)".
  static const std::map<std::string, std::string> lines = {
      {"know/Known_One.rom", "Known One"},
      {"know/Known~Two~.rom", "Known (Two)"},
  };
  return lines;
}

// The marker makes two missing files compare equal while a missing file still differs from an
// empty one.
std::string at(const Files& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? std::string("<missing>") : it->second;
}

// Empty text passes. The size test comes first because size() - 2 would wrap around for a single
// byte.
bool endsAtALineEnd(const std::string& text) {
  return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

// Whole CR LF lines: every CR is followed by an LF, every LF follows a CR,
// and the text ends with a line end.
bool wholeLines(const std::string& text) {
  // A missing file has no line to break; without this the marker would fail for want of a CR LF.
  if (text == "<missing>") return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  // The loop alone would accept "a\r\nb", where each CR and LF is paired but the last line is
  // unfinished.
  return endsAtALineEnd(text);
}

bool isPrefix(const std::string& prefix, const std::string& text) {
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A record is 112 bytes, a 64-byte signature and a 48-byte name. The multiset ignores order but
// keeps duplicates, and a partial record at the end is skipped: 230 bytes give the signatures at 0
// and 112.
std::multiset<std::string> signatures(const std::string& database) {
  std::multiset<std::string> found;
  for (std::size_t at = 0; at + 112 <= database.size(); at += 112) found.insert(database.substr(at, 64));
  return found;
}

// Every SHA-1 the hash file gives a record is that of the fixture's image
// with the record's signature: never another's.
void checkHeldHashes(const Files& after, const std::string& what) {
  for (const auto& [record, sha1] : heldHashes(at(after, "system/msx.dat"), at(after, "system/hashes.txt"))) {
    bool own = false;
    for (const auto& [bytes, file] : fixtureImages()) own = own || (signatureOf(bytes) == record.substr(0, 64) && sha1Hex(bytes) == sha1);
    EXPECT_TRUE(own) << what << ": system/hashes.txt gives the record " << record.substr(64)
                     << " an SHA-1 that is not its image's";
  }
}

// The software database -AUTO reads: two of the new images, one with a
// remark; tiny.rom it does not know. No title holds an "a", the text
// -EDIT searches for: its answers fit the catalogue before -AUTO and after.
std::string fixtureSoftwareDatabase() {
  const auto& images = imageTable();
  return "<?xml version=\"1.0\"?>\n<softwaredb>\n"
         "<software><title>New One</title><dump><rom><hash>" +
         sha1Hex(imageBytes(images[2].size, images[2].seed)) +
         "</hash></rom></dump></software>\n"
         "<software><title>Long Shot</title><dump><remark>Demo</remark><rom><hash>" +
         sha1Hex(imageBytes(images[3].size, images[3].seed)) + "</hash></rom></dump></software>\n</softwaredb>\n";
}

bool isImageFolderEntry(const std::string& name) {
  return (name.rfind("inbox/", 0) == 0 || name.rfind("know/", 0) == 0) && name.back() != '/';
}

}  // namespace

// The SHA-1s the hash file gives the records, by signature, names aside
// (the spare answers of a second -ADD give its records other names).
std::multiset<std::pair<std::string, std::string>> heldBySignature(const Files& files) {
  std::multiset<std::pair<std::string, std::string>> held;
  for (const auto& [record, sha1] : heldHashes(at(files, "system/msx.dat"), at(files, "system/hashes.txt")))
    held.insert({record.substr(0, 64), sha1});
  return held;
}


const std::vector<WritingCommand>& writingCommands() {
  static const std::vector<WritingCommand> commands = {
      {"-ADD", "First New\r\nSecond New\r\nThird New\r\n", "Spare One\r\nSpare Two\r\nSpare Three\r\n"},
      {"-EDIT", "a\r\nAlpha2\r\nBeta2\r\n", "a\r\nAlpha2\r\nBeta2\r\n"},
      {"-RENAME", "", ""},
      {"-SHORT", "", ""},
      {"-LIST", "", ""},
      {"-SPANISH", "", ""},
      {"-ENGLISH", "", ""},
      {"-CHECK", "", ""},
      {"-AUTO", "", ""},
  };
  return commands;
}

Files normalisedSnapshot(const TempDir& dir) {
  static const std::regex stamp("KARTUVO log file   \\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d");
  Files files = dir.snapshot();
  // Every header in the log is replaced, since each run adds one and its time would make equal
  // runs differ.
  if (auto it = files.find("knowroms.txt"); it != files.end())
    it->second = std::regex_replace(it->second, stamp, "KARTUVO log file   STAMP");
  return files;
}

// Empty when both are the same. With x and y in a, and a changed y and a new z in b, the result is
// " -x ~y +z".
std::string differences(const Files& a, const Files& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    auto other = b.find(name);
    if (other == b.end()) names += " -" + name;
    else if (other->second != bytes) names += " ~" + name;
  }
  for (const auto& entry : b) {
    if (a.count(entry.first) == 0) names += " +" + entry.first;
  }
  return names;
}

void makeFixture(const TempDir& dir) {
  dir.makeCatalogue(true);
  dir.makeFolder("inbox");
  dir.makeFolder("know");
  for (const FixtureImage& image : imageTable()) putImage(dir, image.file, imageBytes(image.size, image.seed));
  dir.write("system/msx.dat", fixtureDatabase());
  for (const FiledFixtureImage& image : filedImageTable()) dir.write(image.file, filedImageBytes(image));
  const FiledFixtureImage& mike = filedImageTable()[1];
  dir.write("system/hashes.txt", hashLine(filedImageBytes(mike), recordBytes(mike.record, mike.name).substr(0, 64), mike.name));
  dir.write("knowroms.txt", "An older run's line\r\n");
  dir.write("list.txt", "An older listing\r\n");
  dir.write(kSoftwareDatabase, fixtureSoftwareDatabase());
}

const std::map<std::string, std::string>& fixtureImages() {
  static const std::map<std::string, std::string> images = [] {
    std::map<std::string, std::string> byBytes;
    for (const FixtureImage& image : imageTable()) byBytes[imageBytes(image.size, image.seed)] = image.file;
    for (const FiledFixtureImage& image : filedImageTable()) byBytes[filedImageBytes(image)] = image.file;
    return byBytes;
  }();
  return images;
}

RunOptions commandOptions(const WritingCommand& command) {
  RunOptions options;
  options.input = command.answers;
  options.env["TZ"] = "UTC";
  if (command.option == "-AUTO") options.env["KARTUVO_SOFTWAREDB"] = kSoftwareDatabase;
  return options;
}

std::uint64_t countedCleanRun(const WritingCommand& command, RunResult& clean, Files& after) {
  TempDir dir;
  makeFixture(dir);
  // The counter lies beside the folder, not in it, so it stays out of the snapshot; the folder's
  // removal does not cover it, hence the unlink below.
  std::string counter = dir.path + ".count";
  RunOptions options = commandOptions(command);
  options.faulty = true;
  options.env["KARTUVO_OPERATION_COUNT"] = counter;
  clean = runKartuvo(dir, {command.option}, options);
  after = normalisedSnapshot(dir);
  // Stays 0 when the counter file cannot be opened.
  std::uint64_t count = 0;
  std::ifstream in(counter, std::ios::binary);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  ::unlink(counter.c_str());
  return count;
}

void checkImagesOnce(const Files& after, const std::string& what) {
  std::map<std::string, int> seen;
  for (const auto& [name, bytes] : after) {
    if (!isImageFolderEntry(name)) continue;
    // A partly copied image fails here under its own name and is not counted as any image.
    if (fixtureImages().count(bytes) == 0) {
      ADD_FAILURE() << what << ": " << name << " is not one of the images (" << bytes.size() << " bytes)";
      continue;
    }
    ++seen[bytes];
  }
  for (const auto& [bytes, file] : fixtureImages()) {
    // Looking up an image that was not seen yields 0, so a lost image fails just as a doubled one
    // does.
    EXPECT_EQ(seen[bytes], 1) << what << ": image " << file << " is not there exactly once";
  }
}

std::vector<std::string> movedImagesNotLogged(const Files& before, const Files& after) {
  std::string log = at(after, "knowroms.txt");
  std::string old = at(before, "knowroms.txt");
  // Only text added since the snapshot before the run counts, so an older line cannot vouch for a
  // move. If the old log is no longer a prefix, the whole log is searched.
  std::string added = isPrefix(old, log) ? log.substr(old.size()) : log;
  std::vector<std::string> unlogged;
  for (const auto& [file, line] : logLineOfMovedImage()) {
    if (after.count(file) != 0 && added.find("\r\n" + line + "\r\n") == std::string::npos) unlogged.push_back(file);
  }
  return unlogged;
}

void checkCutShort(const WritingCommand& command, const Files& before, const Files& clean, const Files& after,
                   const std::string& what) {
  const std::string oldDb = at(before, "system/msx.dat");
  const std::string newDb = at(clean, "system/msx.dat");
  const std::string db = at(after, "system/msx.dat");
  if (command.option == "-ADD" || command.option == "-AUTO") {
    // Each answer's record is appended whole: the old records, then some of
    // the new ones.
    EXPECT_TRUE(isPrefix(oldDb, db) && isPrefix(db, newDb) && db.size() % 112 == 0)
        << what << ": msx.dat is neither the old one nor the old one with whole new records (" << db.size()
        << " bytes)";
  } else if (command.option == "-EDIT") {
    // Each rename rewrites one name field in place.
    bool whole = db.size() == oldDb.size() && oldDb.size() == newDb.size();
    for (std::size_t r = 0; whole && r < db.size(); r += 112) {
      std::string mine = db.substr(r, 112);
      whole = mine == oldDb.substr(r, 112) || mine == newDb.substr(r, 112);
    }
    EXPECT_TRUE(whole) << what << ": a record of msx.dat is neither old nor new";
  } else {
    EXPECT_TRUE(db == oldDb || db == newDb) << what << ": msx.dat is neither the old one nor the whole new one ("
                                            << db.size() << " bytes)";
  }
  for (const char* replaced : {"system/lang.dat", "list.txt"}) {
    std::string now = at(after, replaced);
    EXPECT_TRUE(now == at(before, replaced) || now == at(clean, replaced))
        << what << ": " << replaced << " is neither old nor new:\n" << lf(now);
    EXPECT_TRUE(wholeLines(now)) << what << ": " << replaced << " holds a broken line";
  }
  // Lines are only appended to the hash file, each whole or not at all; a
  // kill in the middle of one leaves a torn end that the next run cuts.
  const std::string hashes = at(after, "system/hashes.txt");
  if (command.option == "-CHECK") {
    EXPECT_TRUE(isPrefix(at(before, "system/hashes.txt"), hashes) && isPrefix(hashes, at(clean, "system/hashes.txt")))
        << what << ": system/hashes.txt is neither the old one nor a part of the new one:\n" << lf(hashes);
  }
  std::string log = at(after, "knowroms.txt");
  EXPECT_TRUE(wholeLines(log)) << what << ": knowroms.txt holds a broken line:\n" << lf(log);
  EXPECT_TRUE(isPrefix(at(before, "knowroms.txt"), log)) << what << ": knowroms.txt lost old lines";
  // A kill in the middle of an append may leave a torn last line, which no
  // reader counts and the next appending run cuts; the lines before it are whole.
  std::size_t lastLf = hashes.rfind('\n');
  EXPECT_TRUE(wholeLines(lastLf == std::string::npos ? std::string() : hashes.substr(0, lastLf + 1)))
      << what << ": system/hashes.txt holds a broken line";
  checkHeldHashes(after, what);
  checkImagesOnce(after, what);
}

unsigned checkRerunCompletes(const TempDir& dir, const WritingCommand& command, const Files& clean,
                             const std::string& what) {
  RunOptions options = commandOptions(command);
  options.input = command.rerunAnswers;
  RunResult rerun = runKartuvo(dir, {command.option}, options);
  EXPECT_EQ(rerun.status, 0) << what << ": the next run without faults failed:\n" << lf(rerun.out) << rerun.err;
  Files after = normalisedSnapshot(dir);
  unsigned leftovers = 0;
  for (auto it = after.begin(); it != after.end();) {
    bool scratch = clean.count(it->first) == 0 && it->first.find(".kartuvo-") != std::string::npos;
    if (scratch) {
      ++leftovers;
      it = after.erase(it);
    } else {
      ++it;
    }
  }
  std::set<std::string> names, cleanNames;
  for (const auto& entry : after) names.insert(entry.first);
  for (const auto& entry : clean) cleanNames.insert(entry.first);
  EXPECT_EQ(names, cleanNames) << what << ": after the next run the folder holds other files than a clean run's";
  for (const auto& [name, bytes] : clean) {
    // The scratch lists follow what inbox/ holds; the log gets a header per run.
    if (name == "system/temp.txt" || name == "system/roms.txt" || name == "knowroms.txt") continue;
    if (name == "system/msx.dat" && command.option == "-ADD") {
      EXPECT_EQ(signatures(at(after, name)), signatures(bytes)) << what << ": after the next run";
      continue;
    }
    // A line a stopped run left without its record stays, outdone; what
    // counts is what the lines give the records.
    if (name == "system/hashes.txt") {
      if (command.option == "-ADD")
        EXPECT_EQ(heldBySignature(after), heldBySignature(clean)) << what << ": the records' SHA-1s after the next run";
      else
        EXPECT_EQ(heldHashes(at(after, "system/msx.dat"), at(after, name)), heldHashes(at(clean, "system/msx.dat"), bytes))
            << what << ": the records' SHA-1s after the next run";
      EXPECT_TRUE(wholeLines(at(after, name))) << what << ": system/hashes.txt after the next run";
      continue;
    }
    EXPECT_TRUE(at(after, name) == bytes) << what << ": after the next run " << name << " differs from a clean run's";
  }
  EXPECT_TRUE(wholeLines(at(after, "knowroms.txt"))) << what << ": knowroms.txt after the next run";
  checkImagesOnce(after, what + ", after the next run");
  return leftovers;
}

}  // namespace kartuvo::testing

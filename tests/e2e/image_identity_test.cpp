// Whole-image identity: -RENAME and -ADD choose a record by the signature and
// then by the SHA-1 that system/hashes.txt pairs it with; a record without
// one learns it from its image filed in know/, else from the first image of
// its signature; an image with a record's signature and other bytes is a
// variant. The hash file as a run finds it: missing, with a line of no
// record, with a field of a later version, with a torn last line, as a
// symbolic link, read-only or impossible to make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/inbox_support.h"

namespace kartuvo::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Two images that share the signature and differ after byte 8,207.
struct Pair {
  std::string original = imageBytes(16384, 1);
  std::string variant = original;
  Pair() { variant[9000] = static_cast<char>(variant[9000] ^ 0x20); }
};

Files folderFiles(const TempDir& dir, const std::string& folder) {
  Files files;
  for (const auto& [name, bytes] : dir.snapshot())
    if (name.rfind(folder + "/", 0) == 0 && name != folder + "/") files[name.substr(folder.size() + 1)] = bytes;
  return files;
}

TEST(ImageIdentity, RenameChoosesByTheSignatureThenTheSha1) {
  const Pair pair;
  const std::string beta = imageBytes(16384, 2);
  const std::string database = record(signatureOf(pair.original), "Orig") + record(signatureOf(beta), "Beta");
  std::string laterField = hashLine(pair.original, "Orig");
  laterField.insert(laterField.size() - 2, "\tcomes-later\t7");
  const std::string stale = hashLine(imageBytes(8192, 3), "Gone");
  const std::string torn = hashLine(beta, "Beta").substr(0, 61);
  const struct {
    const char* what;
    std::string hashes;  // "-": no file
    Files know;
    std::vector<std::pair<std::string, std::string>> inbox;  // in listing order
    std::string screen;  // between the scan and the counts
    unsigned renamed, unknown;
    std::string hashesAfter;
    Files knowAfter, inboxAfter;
  } cases[] = {
      {"a catalogue without a hash file: the first image is the record's",
       "-", {}, {{"a.rom", pair.original}, {"b.rom", pair.variant}},
       moved("a.rom", "Orig.rom") + variantLines(true, "B.rom", "Orig"), 1, 1,
       hashLine(pair.original, "Orig"), {{"Orig.rom", pair.original}}, {{"b.rom", pair.variant}}},
      {"whichever comes first", "-", {}, {{"a.rom", pair.variant}, {"b.rom", pair.original}},
       moved("a.rom", "Orig.rom") + variantLines(true, "B.rom", "Orig"), 1, 1,
       hashLine(pair.variant, "Orig"), {{"Orig.rom", pair.variant}}, {{"b.rom", pair.original}}},
      {"the image filed from before is learned first", "-", {{"Orig.rom", pair.original}},
       {{"a.rom", pair.variant}}, variantLines(true, "A.rom", "Orig"), 0, 1,
       hashLine(pair.original, "Orig"), {{"Orig.rom", pair.original}}, {{"a.rom", pair.variant}}},
      {"a line holds the SHA-1", hashLine(pair.original, "Orig"), {},
       {{"a.rom", pair.variant}, {"b.rom", pair.original}},
       variantLines(true, "A.rom", "Orig") + moved("b.rom", "Orig.rom"), 1, 1, hashLine(pair.original, "Orig"),
       {{"Orig.rom", pair.original}}, {{"a.rom", pair.variant}}},
      {"two byte-identical copies", "-", {}, {{"a.rom", pair.original}, {"b.rom", pair.original}},
       moved("a.rom", "Orig.rom") + moved("b.rom", "Orig.rom"), 2, 0, hashLine(pair.original, "Orig"),
       {{"Orig.rom", pair.original}}, {}},
      // The line of a record that is gone and the later version's fields
      // are passed over; the torn line is cut before the next line.
      {"a stale line, a later version's field, a torn last line", stale + laterField + torn, {},
       {{"a.rom", pair.original}, {"b.rom", beta}},
       moved("a.rom", "Orig.rom") + moved("b.rom", "Beta.rom"), 2, 0,
       stale + laterField + hashLine(beta, "Beta"), {{"Orig.rom", pair.original}, {"Beta.rom", beta}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    dir.write("system/msx.dat", database);
    if (c.hashes != "-") dir.write("system/hashes.txt", c.hashes);
    for (const auto& [name, bytes] : c.know) dir.write("know/" + name, bytes);
    for (const auto& [name, bytes] : c.inbox) putImage(dir, name, bytes);
    RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, crlf(scanScreen(true, 2, static_cast<unsigned>(c.inbox.size())) + c.screen +
                            counts(true, c.renamed, c.unknown) + closingSummary(true, 2)));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("system/msx.dat"), database);
    EXPECT_EQ(dir.read("system/hashes.txt"), c.hashesAfter);
    EXPECT_EQ(folderFiles(dir, "know"), c.knowAfter);
    EXPECT_EQ(folderFiles(dir, "inbox"), c.inboxAfter);
  }
}

TEST(ImageIdentity, SpanishVariantLines) {
  const Pair pair;
  TempDir dir;
  dir.makeCatalogue(false);
  dir.makeFolder("know");
  dir.write("system/msx.dat", record(signatureOf(pair.original), "Orig"));
  dir.write("system/hashes.txt", hashLine(pair.original, "Orig"));
  putImage(dir, "a.rom", pair.variant);
  RunResult run = runKartuvo(dir, {"-RENAME"}, inboxOptions());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(false, 1, 1) + variantLines(false, "A.rom", "Orig") + counts(false, 0, 1) +
                          closingSummary(false, 1)));
}

// -ADD asks a name for a variant as for an unknown image, the line before
// the prompt naming the record it resembles; the record's own name is
// taken. The new record's line comes before the record.
TEST(ImageIdentity, AddNamesAVariantOfAFiledImage) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    const Pair pair;
    TempDir dir;
    dir.makeCatalogue(english);
    dir.makeFolder("know");
    dir.write("know/Orig.rom", pair.original);
    dir.write("system/msx.dat", record(signatureOf(pair.original), "Orig"));
    putImage(dir, "a.rom", pair.variant);
    RunResult run = runKartuvo(dir, {"-ADD"}, inboxOptions("orig\nOrig Hack\n"));
    EXPECT_EQ(run.status, 0);
    std::string notice = english ? "The ROM A resembles Orig but differs\nType a new name or press ENTER to skip\n"
                                   "ROM name? \n"
                                 : "La ROM A se parece a Orig pero es distinta\n"
                                   "Dale un nombre o presiona ENTER para seguir\nNombre de la ROM ? \n";
    std::string taken = english ? "This ROM name alredy exist on database\nPlease enter another name for this ROM\n\n"
                                : "Ya existe una ROM con ese nombre en la base de datos\nDale otro nombre por favor\n\n";
    EXPECT_EQ(run.out, crlf(scanScreen(english, 1, 1) + notice + taken + notice +
                            (english ? "\nJob done\n" : "\nProceso terminado\n") + closingSummary(english, 2)));
    EXPECT_EQ(run.err, "kartuvo: \"Orig\" is already in the catalogue\n");
    EXPECT_EQ(dir.read("system/msx.dat"),
              record(signatureOf(pair.original), "Orig") + record(signatureOf(pair.variant), "Orig_Hack"));
    EXPECT_EQ(dir.read("system/hashes.txt"), hashLine(pair.original, "Orig") + hashLine(pair.variant, "Orig_Hack"));
    EXPECT_EQ(dir.read("know/Orig.rom"), pair.original);
    EXPECT_EQ(dir.read("inbox/a.rom"), pair.variant);
  }
}

// Nothing is ever appended through a link: one in the hash file's place
// stops the run before any change.
TEST(ImageIdentity, APlantedLinkInTheHashFilesPlaceStopsTheRun) {
  const std::string image = imageBytes(16384, 1);
  const struct {
    const char* command;
    std::string screen;
  } cases[] = {
      {"-ADD", scanScreen(true, 1, 1)},
      {"-RENAME", scanScreen(true, 1, 1)},
      {"-EDIT", "ROMS on database: 1 \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir, outside;
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    dir.write("know/Alpha.rom", image);
    dir.write("system/msx.dat", record(signatureOf(image), "Alpha"));
    putImage(dir, "a.rom", imageBytes(16384, 2));
    outside.write("victim", "another user's file\n");
    ASSERT_EQ(::symlink(outside.at("victim").c_str(), dir.at("system/hashes.txt").c_str()), 0);
    RunResult run = runKartuvo(dir, {c.command}, inboxOptions("alpha\nBeta\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, crlf(c.screen) + fatalReport("Path/File access error", "0310:0004"));
    EXPECT_EQ(run.err, "kartuvo: system/hashes.txt: is a symbolic link; Kartuvo appends to no file through one\n");
    EXPECT_EQ(outside.read("victim"), "another user's file\n");
    EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(image), "Alpha"));
    EXPECT_EQ(dir.read("know/Alpha.rom"), image);
    EXPECT_FALSE(dir.exists("knowroms.txt"));
  }
}

// A hash file that cannot be made for want of permission: the run goes on
// without it and says so once.
TEST(ImageIdentity, AHashFileThatCannotBeMadeIsDoneWithout) {
  if (windowsBuildUnderWine()) GTEST_SKIP() << "the fault plan, on the POSIX build only";
  const std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  dir.write("system/msx.dat", record(signatureOf(a), "Alpha") + record(signatureOf(b), "Beta"));
  putImage(dir, "a.rom", a);
  putImage(dir, "b.rom", b);
  RunOptions options = inboxOptions();
  options.faulty = true;
  options.faults = "open:rw@hashes.txt=EACCES";
  RunResult run = runKartuvo(dir, {"-RENAME"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf(scanScreen(true, 2, 2) + moved("a.rom", "Alpha.rom") + moved("b.rom", "Beta.rom") +
                          counts(true, 2, 0) + closingSummary(true, 2)));
  EXPECT_EQ(run.err, "kartuvo: system/hashes.txt: Permission denied; the images' SHA-1s are not kept\n");
  EXPECT_FALSE(dir.exists("system/hashes.txt"));
  EXPECT_EQ(dir.read("know/Alpha.rom"), a);
  EXPECT_EQ(dir.read("know/Beta.rom"), b);
}

// A rewrite that cannot be made (a folder system/ that takes no new file):
// -EDIT goes on, the old name's line stays behind, outdone, and standard
// error says so once.
TEST(ImageIdentity, ARewriteThatCannotBeMadeIsDoneWithout) {
  if (windowsBuildUnderWine()) GTEST_SKIP() << "the fault plan, on the POSIX build only";
  const std::string a = imageBytes(16384, 1), b = imageBytes(16384, 2);
  TempDir dir;
  dir.makeCatalogue(true);
  dir.makeFolder("know");
  dir.write("system/msx.dat", record(signatureOf(a), "Game_A") + record(signatureOf(b), "Game_B"));
  const std::string lines = hashLine(a, "Game_A") + hashLine(b, "Game_B");
  dir.write("system/hashes.txt", lines);
  RunOptions options;
  options.input = "game\r\nNew A\r\nNew B\r\n";
  options.faulty = true;
  options.faults = "open@kartuvo-new=EACCES";
  RunResult run = runKartuvo(dir, {"-EDIT"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "kartuvo: system/hashes.txt: Permission denied; it is not rewritten, its old lines stay\n");
  EXPECT_EQ(dir.read("system/msx.dat"), record(signatureOf(a), "New_A") + record(signatureOf(b), "New_B"));
  EXPECT_EQ(dir.read("system/hashes.txt"), lines + hashLine(a, "New_A") + hashLine(b, "New_B"));
  EXPECT_EQ(heldHashes(dir.read("system/msx.dat"), dir.read("system/hashes.txt")),
            (std::map<std::string, std::string>{{record(signatureOf(a), "New_A"), sha1Hex(a)},
                                                {record(signatureOf(b), "New_B"), sha1Hex(b)}}));
}

// A hash file that is there but may not be written stops -ADD and -EDIT
// before anything is asked, as a read-only catalogue does.
TEST(ImageIdentity, AReadOnlyHashFileStopsTheRunBeforeTheFirstPrompt) {
  if (windowsBuildUnderWine()) GTEST_SKIP() << "permission bits, on the POSIX build only";
  const std::string image = imageBytes(16384, 1);
  const struct {
    const char* command;
    std::string screen;
  } cases[] = {
      {"-ADD", scanScreen(true, 1, 1)},
      {"-EDIT", "ROMS on database: 1 \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", record(std::string(64, 'k'), "Known"));
    dir.write("system/hashes.txt", "");
    ASSERT_EQ(::chmod(dir.at("system/hashes.txt").c_str(), 0444), 0);
    putImage(dir, "a.rom", image);
    RunResult run = runKartuvo(dir, {c.command}, inboxOptions("Alpha\n"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, crlf(c.screen) + fatalReport("Path/File access error", "0310:0004"));
    EXPECT_EQ(run.err, diagnosticLine("system/hashes.txt", "Permission denied"));
    EXPECT_EQ(dir.read("system/msx.dat"), record(std::string(64, 'k'), "Known"));
  }
}

// -EDIT killed at each file operation of a clean run in turn, while it
// renames three records whose images are filed (one of them with a line
// already): after each kill every SHA-1 the lines give a record is its own
// image's, every image is in know/ once, and the same answers given again
// finish what a clean run does.
TEST(ImageIdentity, AnEditKilledAtAnyOperationKeepsTheLinesInStep) {
  if (windowsBuildUnderWine()) GTEST_SKIP() << "the fault plan, on the POSIX build only";
  const unsigned kRecords = 3;
  std::vector<std::string> images;
  for (unsigned i = 0; i < kRecords; ++i) images.push_back(imageBytes(16384, 40 + i));
  auto build = [&](const TempDir& dir) {
    dir.makeCatalogue(true);
    dir.makeFolder("know");
    std::string db;
    for (unsigned i = 0; i < kRecords; ++i) {
      std::string name = "Game_Old_" + std::to_string(i);
      db += record(signatureOf(images[i]), name);
      dir.write("know/" + name + ".rom", images[i]);
    }
    dir.write("system/msx.dat", db);
    dir.write("system/hashes.txt", hashLine(images[1], "Game_Old_1"));
  };
  std::string answers = "game\r\n";
  for (unsigned i = 0; i < kRecords; ++i) answers += "Game_New_" + std::to_string(i) + "\r\n";
  auto knowOf = [](const TempDir& dir) { return folderFiles(dir, "know"); };
  auto heldOf = [](const TempDir& dir) { return heldHashes(dir.read("system/msx.dat"), dir.read("system/hashes.txt")); };

  TempDir cleanDir;
  build(cleanDir);
  RunOptions counted;
  counted.input = answers;
  counted.faulty = true;
  counted.env["KARTUVO_OPERATION_COUNT"] = cleanDir.path + ".count";
  ASSERT_EQ(runKartuvo(cleanDir, {"-EDIT"}, counted).status, 0);
  std::uint64_t operations = 0;
  {
    std::ifstream in(cleanDir.path + ".count", std::ios::binary);
    in.read(reinterpret_cast<char*>(&operations), sizeof operations);
    ::unlink((cleanDir.path + ".count").c_str());
  }
  ASSERT_GT(operations, 0u);
  const std::string cleanDb = cleanDir.read("system/msx.dat");
  const Files cleanKnow = knowOf(cleanDir);
  const auto cleanHeld = heldOf(cleanDir);
  ASSERT_EQ(cleanHeld.size(), kRecords);
  for (std::uint64_t n = 1; n <= operations; ++n) {
    std::string what = "killed at operation " + std::to_string(n) + " of " + std::to_string(operations);
    TempDir dir;
    build(dir);
    RunOptions options;
    options.input = answers;
    options.faulty = true;
    options.faults = "any#" + std::to_string(n) + "=KILL";
    EXPECT_EQ(runKartuvo(dir, {"-EDIT"}, options).status, 128 + SIGKILL) << what;
    for (const auto& [key, sha1] : heldOf(dir)) {
      bool own = false;
      for (const std::string& image : images) own = own || (signatureOf(image) == key.substr(0, 64) && sha1Hex(image) == sha1);
      EXPECT_TRUE(own) << what << ": a line gives " << key.substr(64, 12) << " another image's SHA-1";
    }
    std::map<std::string, int> seen;
    for (const auto& [name, bytes] : knowOf(dir)) ++seen[bytes];
    for (const std::string& image : images) EXPECT_EQ(seen[image], 1) << what << ": an image is not once in know/";
    RunOptions again;
    again.input = answers;
    EXPECT_EQ(runKartuvo(dir, {"-EDIT"}, again).status, 0) << what;
    EXPECT_EQ(dir.read("system/msx.dat"), cleanDb) << what;
    EXPECT_EQ(knowOf(dir), cleanKnow) << what;
    EXPECT_EQ(heldOf(dir), cleanHeld) << what;
    EXPECT_TRUE(scratchFiles(dir).empty()) << what;
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "first failing case: " << what;
      return;
    }
  }
  std::printf("[ figures  ] -EDIT with filed images: %llu kills, one at each file operation\n",
              static_cast<unsigned long long>(operations));
}

}  // namespace
}  // namespace kartuvo::testing

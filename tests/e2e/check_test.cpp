// -CHECK: the images of know/ read whole and held against the SHA-1s of
// system/hashes.txt; what it reports, learns and finishes, in both
// languages, byte for byte, and every file it leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/inbox_support.h"
#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

// Two images of one signature whose bytes differ after the last sample, and
// two images of signatures of their own.
const std::string kAlpha = imageBytes(16384, 1);
const std::string kAlphaVariant = [] {
  std::string image = kAlpha;
  image[12000] = static_cast<char>(image[12000] ^ 0x5A);
  return image;
}();
const std::string kBeta = imageBytes(16384, 2);
const std::string kGamma = imageBytes(8192 + 100, 3);

const std::string kDatabase = record(signatureOf(kAlpha), "Alpha") + record(signatureOf(kBeta), "Beta") +
                              record(signatureOf(kGamma), "Super_Game~Demo~");
const std::string kAlphaLine = hashLine(kAlpha, signatureOf(kAlpha), "Alpha");
const std::string kBetaLine = hashLine(kBeta, signatureOf(kBeta), "Beta");
const std::string kGammaLine = hashLine(kGamma, signatureOf(kGamma), "Super_Game~Demo~");

struct Counts {
  unsigned checked = 0, changed = 0, unnamed = 0, missing = 0, waiting = 0, learned = 0, renamed = 0;
};

// The whole standard output of a -CHECK run, LF line ends.
std::string checkScreen(bool english, const std::string& findings, const Counts& c) {
  auto line = [](unsigned count, const char* label) { return " " + std::to_string(count) + " " + label + "\n"; };
  std::string out = english ? "Checking ROMS of KNOW folder\n" : "Comprobando las ROMS del directorio KNOW\n";
  out += findings + "\n" + (english ? "Job done\n" : "Proceso terminado\n");
  out += line(c.checked, english ? "checked ROMS" : "ROMS comprobadas");
  out += line(c.changed, english ? "changed ROMS" : "ROMS distintas");
  out += line(c.unnamed, english ? "ROMS without record" : "ROMS sin registro");
  out += line(c.missing, english ? "missing ROMS" : "ROMS que faltan");
  out += line(c.waiting, english ? "ROMS waiting in INBOX" : "ROMS en INBOX");
  out += line(c.learned, english ? "SHA-1 learned" : "SHA-1 aprendidos");
  out += line(c.renamed, english ? "renamed ROMS" : "ROMS renombradas");
  return out + closingSummary(english, 3);
}

struct CheckCase {
  const char* what;
  std::map<std::string, std::string> files;  // besides system/lang.dat and system/msx.dat
  const char* spanish;                       // the findings, LF line ends
  const char* english;
  Counts counts;
  int status;
  // What the run changes: files that become these bytes ("" removes one).
  std::map<std::string, std::string> changes;
};

const CheckCase kCases[] = {
    {"a sound know/",
     {{"know/Alpha.rom", kAlpha}, {"know/Beta.rom", kBeta}, {"system/hashes.txt", kAlphaLine + kBetaLine}},
     "",
     "",
     {.checked = 2},
     0,
     {}},
    {"an image changed after its samples",
     {{"know/Alpha.rom", kAlphaVariant}, {"system/hashes.txt", kAlphaLine}},
     "ROM Alpha.rom es distinta de su registro (misma firma)\n",
     "ROM Alpha.rom differs from its record (same signature)\n",
     {.checked = 1, .changed = 1},
     1,
     {}},
    {"another image under a record's name",
     {{"know/Alpha.rom", kBeta}, {"system/hashes.txt", kAlphaLine}},
     "ROM Alpha.rom es distinta de su registro (otra firma)\n",
     "ROM Alpha.rom differs from its record (other signature)\n",
     {.checked = 1, .changed = 1},
     1,
     {}},
    {"an image no record names",
     {{"know/Alpha.rom", kAlpha}, {"know/stray.rom", kGamma}, {"system/hashes.txt", kAlphaLine}},
     "ROM stray.rom no tiene registro\n",
     "ROM stray.rom has no record\n",
     {.checked = 2, .unnamed = 1},
     0,
     {}},
    {"a second copy of a filed image",
     {{"know/Super_Game~Demo~.rom", kGamma}, {"know/copy.rom", kGamma}, {"system/hashes.txt", kGammaLine}},
     "ROM copy.rom no tiene registro; su SHA-1 es el de Super Game (Demo)\n",
     "ROM copy.rom has no record; its SHA-1 is that of Super Game (Demo)\n",
     {.checked = 2, .unnamed = 1},
     0,
     {}},
    {"a filed image gone",
     {{"know/Beta.rom", kBeta}, {"system/hashes.txt", kAlphaLine + kBetaLine}},
     "ROM Alpha.rom no esta en el directorio KNOW\n",
     "ROM Alpha.rom missing from KNOW folder\n",
     {.checked = 1, .missing = 1},
     1,
     {}},
    {"no know/ at all",
     {{"system/hashes.txt", kAlphaLine}},
     "ROM Alpha.rom no esta en el directorio KNOW\n",
     "ROM Alpha.rom missing from KNOW folder\n",
     {.missing = 1},
     1,
     {}},
    {"the image waiting in inbox/",
     {{"know/", ""}, {"inbox/new.rom", kAlpha}, {"system/hashes.txt", kAlphaLine}},
     "ROM Alpha.rom espera en el directorio INBOX\n",
     "ROM Alpha.rom waiting in INBOX folder\n",
     {.waiting = 1},
     0,
     {}},
    {"only a variant in inbox/",
     {{"know/", ""}, {"inbox/new.rom", kAlphaVariant}, {"system/hashes.txt", kAlphaLine}},
     "ROM Alpha.rom no esta en el directorio KNOW\n",
     "ROM Alpha.rom missing from KNOW folder\n",
     {.missing = 1},
     1,
     {}},
    {"a catalogue without a hash file",
     {{"know/Alpha.rom", kAlphaVariant}, {"know/Super_Game~Demo~.rom", kGamma}},
     "",
     "",
     {.checked = 2, .learned = 2},
     0,
     {{"system/hashes.txt", hashLine(kAlphaVariant, signatureOf(kAlpha), "Alpha") + kGammaLine}}},
    {"a record without a line learns beside one with a line",
     {{"know/Alpha.rom", kAlpha}, {"know/Beta.rom", kBeta}, {"system/hashes.txt", kBetaLine}},
     "",
     "",
     {.checked = 2, .learned = 1},
     0,
     {{"system/hashes.txt", kBetaLine + kAlphaLine}}},
    {"a file under a record's name without its signature learns nothing",
     {{"know/Alpha.rom", kBeta}},
     "ROM Alpha.rom es distinta de su registro (otra firma)\n",
     "ROM Alpha.rom differs from its record (other signature)\n",
     {.checked = 1, .changed = 1},
     1,
     {}},
    {"a rename a kill interrupted",
     {{"know/Beta.rom", kBeta}, {"know/Alpha_New.rom", kAlpha}, {"system/hashes.txt", kAlphaLine + kBetaLine}},
     "know/Alpha_New.rom => know/Alpha.rom [ok]\n",
     "know/Alpha_New.rom => know/Alpha.rom [ok]\n",
     {.checked = 2, .renamed = 1},
     0,
     {{"know/Alpha_New.rom", ""}, {"know/Alpha.rom", kAlpha}}},
};

TEST(CheckKnow, ReportsLearnsAndFinishesInBothLanguages) {
  for (const CheckCase& c : kCases) {
    for (bool english : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (english ? ", English" : ", Spanish"));
      TempDir dir;
      dir.makeCatalogue(english);
      dir.write("system/msx.dat", kDatabase);
      for (const auto& [name, bytes] : c.files) {
        if (name.back() == '/') dir.makeFolder(name);
        else {
          dir.makeFolder(name.substr(0, name.rfind('/')));
          dir.write(name, bytes);
        }
      }
      auto expected = dir.snapshot();
      for (const auto& [name, bytes] : c.changes) {
        if (bytes.empty()) expected.erase(name);
        else expected[name] = bytes;
      }
      RunResult run = runKartuvo(dir, {"-CHECK"});
      EXPECT_EQ(run.out, crlf(checkScreen(english, english ? c.english : c.spanish, c.counts)));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(dir.snapshot(), expected);
    }
  }
}

// A second run over what the first learned and finished finds know/ sound.
TEST(CheckKnow, ASecondRunFindsWhatTheFirstSettled) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", kDatabase);
  dir.makeFolder("know");
  dir.write("know/Alpha.rom", kAlpha);
  dir.write("know/Gamma_Renamed.rom", kGamma);
  dir.write("system/hashes.txt", kGammaLine);
  RunResult first = runKartuvo(dir, {"-check"});
  EXPECT_EQ(first.out, crlf(checkScreen(true, "know/Gamma_Renamed.rom => know/Super_Game~Demo~.rom [ok]\n",
                                        {.checked = 2, .learned = 1, .renamed = 1})));
  EXPECT_EQ(first.status, 0);
  auto settled = dir.snapshot();
  RunResult second = runKartuvo(dir, {"-CHECK"});
  EXPECT_EQ(second.out, crlf(checkScreen(true, "", {.checked = 2})));
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(dir.snapshot(), settled);
}

// No database and no know/: nothing to check; the count makes the empty
// database, as every run's closing summary does.
TEST(CheckKnow, AnEmptyCatalogue) {
  TempDir dir;
  dir.makeCatalogue(true);
  RunResult run = runKartuvo(dir, {"-CHECK"});
  std::string screen = checkScreen(true, "", {});
  screen.replace(screen.find("ROMS on database: 3 "), 20, "ROMS on database: 0 ");
  EXPECT_EQ(run.out, crlf(screen));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("system/msx.dat"), "");
  EXPECT_FALSE(dir.exists("system/hashes.txt"));
}

// The hash file is appended to, so a link in its place stops the run before
// anything is read or learned.
TEST(CheckKnow, APlantedLinkInTheHashFilesPlaceStopsTheRun) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", kDatabase);
  dir.makeFolder("know");
  dir.write("know/Alpha.rom", kAlpha);
  dir.write("elsewhere.txt", "");
  ASSERT_EQ(::symlink("../elsewhere.txt", dir.at("system/hashes.txt").c_str()), 0);
  auto before = dir.snapshot();
  RunResult run = runKartuvo(dir, {"-CHECK"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, fatalReport("Path/File access error", "0501:0001"));
  EXPECT_EQ(run.err,
            diagnosticLine("system/hashes.txt", "is a symbolic link; Kartuvo appends to no file through one"));
  EXPECT_EQ(dir.snapshot(), before);
}

// A user who may read the catalogue but not write into system/ (here
// uid 65534 on root's folders): a hash file that cannot be made is done
// without, the records learn for the run alone and standard error says so
// once; where every record has its line, nothing is written and nothing said.
TEST(CheckKnow, ASystemFolderThatMayNotBeWrittenForARealUser) {
  const struct {
    const char* what;
    const char* hashes;  // nullptr: no hash file
    Counts counts;
    const char* err;
  } cases[] = {
      {"no hash file: two records learn", nullptr, {.checked = 2, .learned = 2},
       "kartuvo: system/hashes.txt: Permission denied; the images' SHA-1s are not kept\n"},
      {"every record has its line", "lines", {.checked = 2}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.makeCatalogue(true);
    dir.write("system/msx.dat", kDatabase);
    dir.makeFolder("know");
    dir.write("know/Alpha.rom", kAlpha);
    dir.write("know/Super_Game~Demo~.rom", kGamma);
    if (c.hashes) dir.write("system/hashes.txt", kAlphaLine + kGammaLine);
    if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(::chmod(dir.at("system").c_str(), 0755), 0);
    auto before = dir.snapshot();
    RunOptions options;
    options.asNobody = true;
    RunResult run = runKartuvo(dir, {"-CHECK"}, options);
    EXPECT_EQ(run.out, crlf(checkScreen(true, "", c.counts)));
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.snapshot(), before);
  }
}

// Many images: a terminal sees dots on the heading's line as they are read;
// redirected output keeps its bytes, without them.
TEST(CheckKnow, ProgressDotsOnlyAtATerminal) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", "");
  dir.makeFolder("know");
  for (int i = 0; i < 256; ++i) dir.write("know/image" + std::to_string(1000 + i) + ".rom", imageBytes(300, i));
  RunResult redirected = runKartuvo(dir, {"-CHECK"});
  std::string screen = checkScreen(true, "", {.checked = 256, .unnamed = 256});
  std::string findings;
  for (int i = 0; i < 256; ++i) findings += "ROM image" + std::to_string(1000 + i) + ".rom has no record\n";
  screen.insert(screen.find('\n') + 1, findings);
  screen.replace(screen.find("ROMS on database: 3 "), 20, "ROMS on database: 0 ");
  EXPECT_EQ(redirected.out, crlf(screen));

  PtySession terminal(dir, {"-CHECK"}, PtyOptions{});
  // 32 dots, then the line's end.
  EXPECT_TRUE(terminal.waitFor("Checking ROMS of KNOW folder" + std::string(32, '.') + "\r"))
      << terminal.screen.substr(0, 300);
  EXPECT_EQ(terminal.waitExit(), 0);
}

}  // namespace
}  // namespace kartuvo::testing

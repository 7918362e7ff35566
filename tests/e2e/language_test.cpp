// The language runs (which start a catalogue where there is none), the help
// screens in every folder, --version, and the failures of the language step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo::testing {
namespace {

// Runs the real program in a fresh temporary folder and compares its whole output, so one extra or
// missing line fails a test. Each test sets up system/ first, and the language then comes from
// lang.dat or from the option that rewrites it. The help texts are kept with LF ends and go
// through crlf before the closing summary is appended.
const char* kEnglishHelp =
    "-?               Shows help\n"
    "-ADD             ADD ROMS to data base\n"
    "-RENAME          Rename all ROMS of INBOX folder\n"
    "-EDIT            Edit a ROM name of database\n"
    "-LIST            Make a list of ROMS on database\n"
    "-SHORT           Short database\n"
    "-SPANISH         Set language to Spanish\n"
    "-ENGLISH         Set language to English\n";

// \xA4 is the n with tilde in code page 437. The first literal is split after it because a hex
// escape takes in every hex digit that follows, and "ade" is all hex digits; "ol" is not, so the
// other needs no split.
const char* kSpanishHelp =
    "-?               Muestra la ayuda\n"
    "-ADD             A\xA4" "ade ROMS a la base de datos\n"
    "-RENAME          Renombra las ROMS del directorio INBOX\n"
    "-EDIT            Edita el nombre de una ROM en la base de datos\n"
    "-LIST            Crea un listado de las ROMS en la base de datos\n"
    "-SHORT           Ordena la base de datos\n"
    "-SPANISH         Cambio de idioma al Espa\xA4ol\n"
    "-ENGLISH         Cambio de idioma al Ingles\n";

// Inside a catalogue folder the lines of the later commands follow.
const std::string kEnglishCatalogueHelp = std::string(kEnglishHelp) +
                                          "-CHECK           Check the ROMS of KNOW folder\n"
                                          "-AUTO            ADD the ROMS the software database knows\n";
const std::string kSpanishCatalogueHelp = std::string(kSpanishHelp) +
                                          "-CHECK           Comprueba las ROMS del directorio KNOW\n"
                                          "-AUTO            A\xA4" "ade las ROMS que conoce la base de datos de software\n";

TEST(LanguageRun, EnglishWritesTheFileAndConfirms) {
  TempDir dir;
  dir.makeFolder("system");
  // Starting from the other language shows that the run replaces the setting.
  dir.write("system/lang.dat", "SPANISH\r\n");
  RunResult run = runKartuvo(dir, {"-ENGLISH"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, crlf("KARTUVO is now in English mode\n") + closingSummary("ROMS on database: 0 "));
  EXPECT_EQ(dir.read("system/lang.dat"), "ENGLISH\r\n");
  EXPECT_TRUE(dir.exists("system/msx.dat"));
  EXPECT_EQ(dir.read("system/msx.dat"), "");
}

TEST(LanguageRun, SpanishWritesTheFileAndConfirms) {
  TempDir dir;
  dir.makeFolder("system");
  // No language file exists yet, and the option is in lower case: the run must create the file and
  // accept either case.
  RunResult run = runKartuvo(dir, {"-spanish"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            crlf("KARTUVO ahora esta en Espa\xA4ol\n") + closingSummary("ROMS en la base de datos: 0 "));
  EXPECT_EQ(dir.read("system/lang.dat"), "SPANISH\r\n");
}

// A catalogue in one command: -ENGLISH and -SPANISH make system/, inbox/
// and know/ where they are missing (a folder under another letter case is
// there already; what is there stays as it is), with the umask's
// permissions, and then do what they always did. Beside a file named
// system nothing is made, and the language step fails as it always did.
TEST(LanguageRun, StartsACatalogueInOneCommand) {
  const struct {
    const char* what;
    void (*setUp)(const TempDir&);
    std::map<std::string, std::string> made;  // the entries the run adds or changes, lang.dat aside
    std::string langPath;                     // "": the run fails
    std::string countLine;                    // after the language's words
  } cases[] = {
      {"an empty folder", [](const TempDir&) {},
       {{"system/", ""}, {"inbox/", ""}, {"know/", ""}, {"system/msx.dat", ""}}, "system/lang.dat", "0 "},
      {"an inbox with an image",
       [](const TempDir& dir) {
         dir.makeFolder("inbox");
         dir.write("inbox/a.rom", "image");
       },
       {{"system/", ""}, {"know/", ""}, {"system/msx.dat", ""}}, "system/lang.dat", "0 "},
      {"a file named inbox", [](const TempDir& dir) { dir.write("inbox", "x"); },
       {{"system/", ""}, {"know/", ""}, {"system/msx.dat", ""}}, "system/lang.dat", "0 "},
      {"system/ of its own",
       [](const TempDir& dir) {
         dir.makeFolder("system");
         dir.write("system/msx.dat", std::string(224, 'r'));
       },
       {{"inbox/", ""}, {"know/", ""}}, "system/lang.dat", "2 "},
      {"folders from a FAT disk",
       [](const TempDir& dir) {
         dir.makeFolder("SYSTEM");
         dir.makeFolder("INBOX");
         dir.write("SYSTEM/LANG.DAT", "SPANISH\r\n");
         dir.write("SYSTEM/MSX.DAT", std::string(112, 'r'));
       },
       {{"know/", ""}}, "SYSTEM/LANG.DAT", "1 "},
      {"a whole catalogue",
       [](const TempDir& dir) {
         dir.makeCatalogue(true);
         dir.makeFolder("inbox");
         dir.makeFolder("know");
         dir.write("system/msx.dat", std::string(112, 'r'));
       },
       {}, "system/lang.dat", "1 "},
      {"a file named system", [](const TempDir& dir) { dir.write("system", "x"); }, {}, "", ""},
  };
  const mode_t mask = 027;
  for (const auto& c : cases) {
    for (bool english : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (english ? ", -ENGLISH" : ", -SPANISH"));
      TempDir dir;
      c.setUp(dir);
      auto expected = dir.snapshot();
      const mode_t before = ::umask(mask);
      RunResult run = runKartuvo(dir, {english ? "-ENGLISH" : "-SPANISH"});
      ::umask(before);
      if (c.langPath.empty()) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, fatalReport("Path not found", "0103:0001"));
        EXPECT_EQ(run.err, diagnosticLine("system/lang.dat", "Not a directory") + startCatalogueLine());
        EXPECT_EQ(dir.snapshot(), expected);
        continue;
      }
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, english ? crlf("KARTUVO is now in English mode\n") +
                                       closingSummary("ROMS on database: " + c.countLine)
                                 : crlf("KARTUVO ahora esta en Espa\xA4ol\n") +
                                       closingSummary("ROMS en la base de datos: " + c.countLine));
      EXPECT_EQ(run.err, "");
      for (const auto& [name, bytes] : c.made) expected[name] = bytes;
      expected[c.langPath] = english ? "ENGLISH\r\n" : "SPANISH\r\n";
      EXPECT_EQ(dir.snapshot(), expected);
      // Windows has no permission bits: a new folder inherits its parent's.
      if (windowsBuildUnderWine()) continue;
      for (const auto& [name, bytes] : c.made) {
        if (name.back() != '/') continue;
        struct stat st;
        ASSERT_EQ(::stat(dir.at(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask) << name;
      }
    }
  }
}

// A folder that cannot be made ends the run with the report and the
// system's reason at once: system/ comes first, so a refused system/ leaves
// nothing made, and one refused later keeps what came before it.
TEST(LanguageRun, AFolderThatCannotBeMadeIsReported) {
  const struct {
    const char* faults;
    std::string report;
    std::string err;
    std::set<std::string> left;  // the folders the run leaves
  } cases[] = {
      {"mkdir@system=EACCES", fatalReport("Path/File access error", "0109:0001"),
       diagnosticLine("system", "Permission denied") + startCatalogueLine(), {}},
      {"mkdir@inbox=ENOSPC", fatalReport("Disk full", "0109:0002"),
       diagnosticLine("inbox", "No space left on device") + startCatalogueLine(), {"system"}},
      {"mkdir@know=EROFS", fatalReport("Permission denied", "0109:0003"),
       diagnosticLine("know", "Read-only file system") + startCatalogueLine(), {"inbox", "system"}},
      {"stat@inbox=EIO", fatalReport("Device I/O error", "0109:0002"),
       diagnosticLine("inbox", "Input/output error") + startCatalogueLine(), {"system"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults);
    TempDir dir;
    RunResult run = runKartuvo(dir, {"-ENGLISH"}, {.faulty = true, .faults = c.faults});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.report);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(entriesOf(dir.path), c.left);
    EXPECT_TRUE(entriesOf(dir.at("system")).empty());
  }
}

TEST(LanguageRun, AFolderThatMayNotBeWrittenForARealUser) {
  TempDir dir;
  if (std::string why = whyNobodyCannotRun(dir); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
  RunResult run = runKartuvo(dir, {"-SPANISH"}, {.asNobody = true});
  ::chmod(dir.path.c_str(), 0755);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, fatalReport("Path/File access error", "0109:0001"));
  EXPECT_EQ(run.err, diagnosticLine("system", "Permission denied") + startCatalogueLine());
  EXPECT_TRUE(dir.snapshot().empty());
}

TEST(HelpScreen, BothLanguages) {
  TempDir dir;
  dir.makeCatalogue(true);
  EXPECT_EQ(runKartuvo(dir, {"-?"}).out, crlf(kEnglishCatalogueHelp) + closingSummary("ROMS on database: 0 "));
  dir.write("system/lang.dat", "SPANISH\r\n");
  EXPECT_EQ(runKartuvo(dir, {}).out,
            crlf(kSpanishCatalogueHelp) + closingSummary("ROMS en la base de datos: 0 "));
}

// Every way of asking for help, and every tail that names no command, in
// every kind of folder. Outside a catalogue folder (no system/, or no
// system/lang.dat in it) the screen is English, the count is 0, nothing is
// made or changed, and standard error tells how to start one; inside, the
// screen is the catalogue's own as it always was. A tail that names no
// command is a usage error: the same screen, then a line naming the tail,
// exit status 2.
TEST(HelpScreen, RequestsAndUnknownCommandsInEveryFolder) {
  const struct {
    const char* what;
    void (*setUp)(const TempDir&);
    bool catalogue;
    const char* help;       // inside a catalogue: its screen and count line
    const char* countLine;
  } folders[] = {
      {"an empty folder", [](const TempDir&) {}, false, nullptr, nullptr},
      {"system/ without lang.dat",
       [](const TempDir& dir) {
         dir.makeFolder("system");
         dir.write("system/msx.dat", std::string(224, 'r'));
       },
       false, nullptr, nullptr},
      {"a file named system", [](const TempDir& dir) { dir.write("system", "x"); }, false, nullptr, nullptr},
      {"an English catalogue without its database", [](const TempDir& dir) { dir.makeCatalogue(true); }, true,
       kEnglishCatalogueHelp.c_str(), "ROMS on database: 0 "},
      {"a Spanish catalogue of two records",
       [](const TempDir& dir) {
         dir.makeCatalogue(false);
         dir.write("system/msx.dat", std::string(224, 'r'));
       },
       true, kSpanishCatalogueHelp.c_str(), "ROMS en la base de datos: 2 "},
      {"a catalogue from a FAT disk",
       [](const TempDir& dir) {
         dir.makeFolder("SYSTEM");
         dir.write("SYSTEM/LANG.DAT", "ENGLISH\r\n");
         dir.write("SYSTEM/MSX.DAT", std::string(112, 'r'));
       },
       true, kEnglishCatalogueHelp.c_str(), "ROMS on database: 1 "},
  };
  const struct {
    std::vector<std::string> args;
    const char* unknown;  // nullptr: a help request; else the tail as standard error names it
  } tails[] = {
      {{}, nullptr},          {{"-?"}, nullptr},         {{"/?"}, nullptr},
      {{"-h"}, nullptr},      {{"-H"}, nullptr},         {{"-help"}, nullptr},
      {{"--help"}, nullptr},  {{"--HELP"}, nullptr},     {{"  -?"}, nullptr},
      {{"-sort"}, "-sort"},   {{"-ADD", "X"}, "-ADD X"}, {{"-ADD "}, "-ADD "},
      {{"--add"}, "--add"},   {{"-v"}, "-v"},            {{"--help", "-ADD"}, "--help -ADD"},
  };
  for (const auto& folder : folders) {
    for (const auto& tail : tails) {
      SCOPED_TRACE(std::string(folder.what) + ", tail \"" + (tail.unknown ? tail.unknown : "help") + "\"");
      TempDir dir;
      folder.setUp(dir);
      auto expected = dir.snapshot();
      RunResult run = runKartuvo(dir, tail.args);
      std::string err = tail.unknown ? "kartuvo: unknown command: " + std::string(tail.unknown) + "\n" : "";
      if (folder.catalogue) {
        EXPECT_EQ(run.out, crlf(folder.help) + closingSummary(folder.countLine));
        // The count makes a missing database, empty, as it always did.
        if (!dir.exists("SYSTEM")) expected.emplace("system/msx.dat", "");
      } else {
        EXPECT_EQ(run.out, crlf(kEnglishHelp) + closingSummary("ROMS on database: 0 "));
        err += startCatalogueLine();
      }
      EXPECT_EQ(run.err, err);
      EXPECT_EQ(run.status, tail.unknown ? 2 : 0);
      EXPECT_EQ(dir.snapshot(), expected);
    }
  }
}

// --version: one line with the project's version, in any folder, no file
// made or read, no screen set up.
TEST(HelpScreen, VersionIsOneLineAnywhere) {
  const std::string line = std::string("kartuvo ") + KARTUVO_VERSION + "\n";
  for (auto setUp : {+[](const TempDir&) {}, +[](const TempDir& dir) { dir.makeFolder("system"); },
                     +[](const TempDir& dir) { dir.makeCatalogue(false); }}) {
    TempDir dir;
    setUp(dir);
    auto before = dir.snapshot();
    for (const char* option : {"--version", "--VERSION"}) {
      RunResult run = runKartuvo(dir, {option});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, line);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.snapshot(), before);
    }
  }
}

TEST(HelpScreen, VersionIntoAFullOutputIsNoSuccess) {
  TempDir dir;
  RunResult lost = runKartuvo(dir, {"--version"}, {.outputFile = "/dev/full"});
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.err, "kartuvo: standard output: No space left on device\n");
  EXPECT_TRUE(dir.snapshot().empty());
}

TEST(HelpScreen, VersionAtATerminalIsThatLineAlone) {
  TempDir dir;
  PtySession session(dir, {"--version"});
  EXPECT_EQ(session.waitExit(), 0);
  // No clearing, no colour: the terminal turns the line feed into CR LF.
  EXPECT_EQ(session.screen, std::string("kartuvo ") + KARTUVO_VERSION + "\r\n");
}

// The count is the length div 112 in 64 bits: a catalogue of 4 GiB and two
// records (sparse here, so it takes no room) counts 38,347,924 records, not 2.
TEST(HelpScreen, CountsACatalogueOver4GiB) {
  TempDir dir;
  dir.makeCatalogue(true);
  dir.write("system/msx.dat", "");
  constexpr off_t kLength = (off_t{1} << 32) + 224;
  if (::truncate(dir.at("system/msx.dat").c_str(), kLength) != 0)
    GTEST_SKIP() << "this file system holds no file of 4 GiB: " << std::strerror(errno);
  RunResult run = runKartuvo(dir, {"-?"});
  EXPECT_EQ(run.out, crlf(kEnglishCatalogueHelp) + closingSummary("ROMS on database: 3.834792E+07 "));
  struct stat st;
  ASSERT_EQ(::stat(dir.at("system/msx.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kLength);  // only counted, never written
}

}  // namespace
}  // namespace kartuvo::testing

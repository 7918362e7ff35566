// The language runs, the help screens and the failures of the language step.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

TEST(HelpScreen, BothLanguages) {
  TempDir dir;
  dir.makeCatalogue(true);
  EXPECT_EQ(runKartuvo(dir, {"-?"}).out, crlf(kEnglishHelp) + closingSummary("ROMS on database: 0 "));
  dir.write("system/lang.dat", "SPANISH\r\n");
  // No arguments at all give the same help as -?.
  EXPECT_EQ(runKartuvo(dir, {}).out,
            crlf(kSpanishHelp) + closingSummary("ROMS en la base de datos: 0 "));
}

// The count is the length div 112 in 64 bits: a catalogue of 4 GiB and two
// records (sparse here, so it takes no room) counts 38,347,924 records, not 2.
TEST(HelpScreen, CountsACatalogueOver4GiB) {
  TempDir dir;
  dir.makeCatalogue(true);
  // truncate needs an existing file, which it then extends without writing data.
  dir.write("system/msx.dat", "");
  // 4,294,967,520 bytes div 112 is 38,347,924, with 32 bytes left over; seven significant digits
  // make that 3.834792E+07. The shift is done in off_t because it would overflow an int.
  constexpr off_t kLength = (off_t{1} << 32) + 224;
  if (::truncate(dir.at("system/msx.dat").c_str(), kLength) != 0)
    GTEST_SKIP() << "this file system holds no file of 4 GiB: " << std::strerror(errno);
  RunResult run = runKartuvo(dir, {"-?"});
  EXPECT_EQ(run.out, crlf(kEnglishHelp) + closingSummary("ROMS on database: 3.834792E+07 "));
  struct stat st;
  ASSERT_EQ(::stat(dir.at("system/msx.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kLength);  // only counted, never written
}

}  // namespace
}  // namespace kartuvo::testing

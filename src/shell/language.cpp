/*
 * Settles the language of a run and prints the help screen. The two language commands write their
 * word to the language file, then change the run's state and confirm on the console; every other
 * mode takes the language from the file's first line. The help lines are pairs of texts picked for
 * the run, so the language has to be settled before they are shown.
 */
#include "language.h"

#include <string_view>

#include "console.h"
#include "text_file.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace language_sites;  // the location codes, sites.def

// The word must be in capitals, since the reading side compares the line with ENGLISH byte for
// byte.
void writeLanguageFile(const char* word) {
  TextFile file;
  openTextForWriting(file, kLanguagePath, kSiteWriteOpen, LinkInPlace::Followed);
  writeTextLine(file, word, kSiteWriteLine);
  closeText(file, kSiteWriteClose);
}

}  // namespace

void settleLanguage(RunState& run, CommandMode mode) {
  Console& screen = run.console;
  if (mode == CommandMode::Spanish) {
    // Written before the state changes and the confirmation appears: a failed write ends the run,
    // so no change is announced that was not stored.
    writeLanguageFile("SPANISH");
    run.language = Language::Spanish;
    screen.printLine("KARTUVO ahora esta en Espa\xA4ol");
    return;
  }
  if (mode == CommandMode::English) {
    writeLanguageFile("ENGLISH");
    run.language = Language::English;
    screen.printLine("KARTUVO is now in English mode");
    return;
  }
  TextFile file;
  openTextForReading(file, kLanguagePath, kSiteReadOpen);
  // Only the first line counts, and only whether it is ENGLISH: one byte
  // more than that is enough to tell, whatever the size of the file.
  constexpr std::string_view kEnglish = "ENGLISH";
  // The limit is 8 bytes: a line ENGLISHES comes back as ENGLISHE and does not match, while a
  // limit of 7 would cut it to ENGLISH.
  std::string first = readTextLineStart(file, kEnglish.size() + 1, kSiteReadLine);
  closeText(file, kSiteReadClose);
  // Any other line, an empty or lower-case one included, gives Spanish.
  run.language = first == kEnglish ? Language::English : Language::Spanish;
}

void showHelpScreen(const RunState& run, bool insideACatalogue) {
  // \xA4 is the n with tilde in code page 437. Where "ade" follows, the literal is split, because
  // a, d and e would be read as more hex digits.
  static const MessagePair kLines[] = {
      {"-?               Muestra la ayuda", "-?               Shows help"},
      {"-ADD             A\xA4" "ade ROMS a la base de datos", "-ADD             ADD ROMS to data base"},
      {"-RENAME          Renombra las ROMS del directorio INBOX",
       "-RENAME          Rename all ROMS of INBOX folder"},
      {"-EDIT            Edita el nombre de una ROM en la base de datos",
       "-EDIT            Edit a ROM name of database"},
      {"-LIST            Crea un listado de las ROMS en la base de datos",
       "-LIST            Make a list of ROMS on database"},
      {"-SHORT           Ordena la base de datos", "-SHORT           Short database"},
      {"-SPANISH         Cambio de idioma al Espa\xA4ol", "-SPANISH         Set language to Spanish"},
      {"-ENGLISH         Cambio de idioma al Ingles", "-ENGLISH         Set language to English"},
  };
  // The commands beyond the first eight, after them.
  static const MessagePair kLaterLines[] = {
      {"-CHECK           Comprueba las ROMS del directorio KNOW", "-CHECK           Check the ROMS of KNOW folder"},
      {"-AUTO            A\xA4" "ade las ROMS que conoce la base de datos de software",
       "-AUTO            ADD the ROMS the software database knows"},
  };
  Console& screen = run.console;
  for (const MessagePair& line : kLines) screen.printLine(pick(run, line));
  if (!insideACatalogue) return;
  for (const MessagePair& line : kLaterLines) screen.printLine(pick(run, line));
}

}  // namespace kartuvo

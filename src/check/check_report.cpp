/*
 * Prints the findings of a check on the run's console, taking each text from a Spanish and English
 * pair. A finding starts with a shared coloured "ROM name" prefix that leaves the line open, and
 * the report function completes it with a verdict, sometimes adding a second line. The heading is
 * left open too, so endCheckHeading has to run before the first finding or that finding would join
 * the heading's line.
 */
#include "check_report.h"

#include <cerrno>

#include "console.h"
#include "files.h"
#include "name_rules.h"

namespace kartuvo {

namespace {

// "ROM " and the name in the highlight colour; the caller ends the line.
void printRomName(Console& screen, const std::string& name, bool fileSystemText) {
  screen.setColour(kNormalColour);
  screen.printText("ROM ");
  screen.setColour(kHighlightColour);
  // Names read from know/ are in the file system's encoding and still need converting; target
  // names are already code page 437 and must not be converted again.
  if (fileSystemText) screen.printFileSystemText(name);
  else screen.printText(name);
  screen.setColour(kNormalColour);
}

void printCount(Console& screen, unsigned count, const char* label) {
  // The number brings its own blanks, 3 printing as " 3 ", so the labels start without one.
  screen.printNumber(count);
  screen.printLine(label);
}

}  // namespace

void printCheckHeading(const RunState& run) {
  run.console.printText(pick(run, {"Comprobando las ROMS del directorio KNOW", "Checking ROMS of KNOW folder"}));
}

void endCheckHeading(const RunState& run) { run.console.endLine(); }

void reportChangedImage(const RunState& run, const std::string& fileName, bool sameSignature,
                        const std::optional<std::string>& word) {
  Console& screen = run.console;
  printRomName(run.console, fileName, true);
  if (sameSignature)
    screen.printLine(pick(run, {" es distinta de su registro (misma firma)", " differs from its record (same signature)"}));
  else
    screen.printLine(pick(run, {" es distinta de su registro (otra firma)", " differs from its record (other signature)"}));
  // An empty optional prints no second line, as when there is no software database to ask.
  if (word) screen.printLine(std::string(pick(run, {"Base de datos de software: ", "Software database: "})) + *word);
}

void reportUnnamedImage(const RunState& run, const std::string& fileName, const std::optional<std::string>& holder) {
  Console& screen = run.console;
  printRomName(run.console, fileName, true);
  // Without a holder the line ends here; otherwise it stays open for the holder's name.
  if (!holder) {
    screen.printLine(pick(run, {" no tiene registro", " has no record"}));
    return;
  }
  screen.printText(pick(run, {" no tiene registro; su SHA-1 es el de ", " has no record; its SHA-1 is that of "}));
  screen.setColour(kHighlightColour);
  // The holder is a stored record name, not a file name, so it goes through its display form and
  // printText.
  screen.printText(toDisplayForm(*holder));
  screen.setColour(kNormalColour);
  screen.endLine();
}

void reportMissingImage(const RunState& run, const std::string& targetName) {
  printRomName(run.console, targetName, false);
  run.console.printLine(pick(run, {" no esta en el directorio KNOW", " missing from KNOW folder"}));
}

void reportWaitingImage(const RunState& run, const std::string& targetName) {
  printRomName(run.console, targetName, false);
  run.console.printLine(pick(run, {" espera en el directorio INBOX", " waiting in INBOX folder"}));
}

void reportRenameNotFinished(const RunState& run, const std::string& fileName, int error) {
  Console& screen = run.console;
  printRomName(run.console, fileName, true);
  screen.printLine(pick(run, {" no se ha podido renombrar", " could not be renamed"}));
  // EEXIST means the target name is already taken, which the user can settle, so it gets its own
  // words instead of the system's error text.
  if (error == EEXIST) {
    screen.printLine(pick(run, {"Ya existe un fichero distinto con ese nombre en KNOW",
                                "A different file with that name already exists in KNOW folder"}));
  } else {
    screen.printLine(std::string(pick(run, {"Error del sistema: ", "System error: "})) + platform::errorText(error));
  }
}

void printCheckCounts(const RunState& run, const CheckCounts& counts) {
  Console& screen = run.console;
  screen.setColour(kNormalColour);
  screen.printLine("");
  screen.printLine(pick(run, {"Proceso terminado", "Job done"}));
  // Counts of zero are printed too. Of these seven, runCheck returns only the sum of changed and
  // missing.
  printCount(run.console, counts.checked, pick(run, {"ROMS comprobadas", "checked ROMS"}));
  printCount(run.console, counts.changed, pick(run, {"ROMS distintas", "changed ROMS"}));
  printCount(run.console, counts.unnamed, pick(run, {"ROMS sin registro", "ROMS without record"}));
  printCount(run.console, counts.missing, pick(run, {"ROMS que faltan", "missing ROMS"}));
  printCount(run.console, counts.waiting, pick(run, {"ROMS en INBOX", "ROMS waiting in INBOX"}));
  printCount(run.console, counts.learned, pick(run, {"SHA-1 aprendidos", "SHA-1 learned"}));
  printCount(run.console, counts.renamed, pick(run, {"ROMS renombradas", "renamed ROMS"}));
}

}  // namespace kartuvo

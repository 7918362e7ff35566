/*
 * Trims image-list lines to base names and prints how messages name an image. The vanished-image
 * report takes its name through the same printing function.
 */
#include "inbox.h"

#include "name_rules.h"
#include "command_interpreter.h"
#include "console.h"

namespace kartuvo {

std::string imageBaseName(const std::string& imageListLine) { return trimBlanks(imageListLine); }

void printImageName(Console& screen, const ShortNameTable& shortNames, const std::string& baseName,
                    const char* extension) {
  ImageName name = imageDisplayName(shortNames, baseName);
  name.text += extension;
  // The extension is printed by the same route as the name it was joined to.
  if (name.fileSystemText) screen.printFileSystemText(name.text);
  else screen.printText(name.text);
}

void reportVanishedImage(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName) {
  Console& screen = run.console;
  screen.printText(pick(run, {"La ROM ", "The ROM "}));
  // printImageName sets no colour itself, so the highlight is put around the call here.
  screen.setColour(kHighlightColour);
  printImageName(screen, shortNames, baseName);
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" ya no esta en el directorio INBOX", " is no longer in INBOX folder"}));
}

}  // namespace kartuvo

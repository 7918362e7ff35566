#include "inbox/inbox.h"

#include "names/name_rules.h"
#include "shell/console.h"

namespace kartuvo {

std::string imageBaseName(const std::string& imageListLine) { return trimBlanks(imageListLine); }

void reportVanishedImage(const RunState& run, const std::string& baseName) {
  Console& screen = console();
  screen.printText(pick(run, {"La ROM ", "The ROM "}));
  screen.setColour(kHighlightColour);
  screen.printText(baseName);
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" ya no esta en el directorio INBOX", " is no longer in INBOX folder"}));
}

}  // namespace kartuvo

/*
 * Prints a catalogue record's name, highlighted, and then the "found" text in the run's language.
 */
#include "inbox.h"

#include "console.h"

namespace kartuvo {

void printFoundRecord(const RunState& run, const RomCatalogue& catalogue, std::uint32_t n) {
  Console& screen = run.console;
  const NameField name = recordAt(catalogue, n).name;
  // The name field is padded with blanks; an all-blank one gives size 0.
  std::size_t size = name.size();
  while (size > 0 && name[size - 1] == ' ') --size;
  screen.setColour(kHighlightColour);
  screen.printText(std::string_view(name.data(), size));
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" encontrada ...", " found ..."}));
}

}  // namespace kartuvo

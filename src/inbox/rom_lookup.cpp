#include "inbox.h"

#include "console.h"

namespace kartuvo {

bool lookupForAdd(const RunState& run, const RomCatalogue& catalogue, const RomSignature& signature) {
  std::uint32_t n = findSignature(catalogue, signature);
  if (n == 0) return false;
  Console& screen = console();
  // The stored form without its trailing blanks: leading blanks, "_" and "~"
  // are shown as the database holds them.
  const NameField name = recordAt(catalogue, n).name;
  std::size_t size = name.size();
  while (size > 0 && name[size - 1] == ' ') --size;
  screen.setColour(kHighlightColour);
  screen.printText(std::string_view(name.data(), size));
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" encontrada ...", " found ..."}));
  return true;
}

bool lookupForRename(const RomCatalogue& catalogue, const RomSignature& signature, NameField& name) {
  std::uint32_t n = findSignature(catalogue, signature);
  if (n == 0) return false;
  name = recordAt(catalogue, n).name;
  return true;
}

}  // namespace kartuvo

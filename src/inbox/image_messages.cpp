/*
 * Prints the message pieces the inbox commands share: an image's name in the highlight colour
 * between normal text, and whole lines for a vanished image and a found record.
 */
#include "image_messages.h"

#include <string_view>

#include "command_interpreter.h"
#include "console.h"

namespace kartuvo {

void printImageName(Console& screen, const ShortNameTable& shortNames, const std::string& baseName,
                    const char* extension) {
  ImageName name = imageDisplayName(shortNames, baseName);
  // Added before the choice below, so that name and extension go out through the same print call.
  name.text += extension;
  if (name.fileSystemText) screen.printFileSystemText(name.text);
  else screen.printText(name.text);
}

void printImageLead(Console& screen, std::string_view lead, const ShortNameTable& shortNames,
                    const std::string& baseName, const char* extension) {
  screen.setColour(kNormalColour);
  screen.printText(lead);
  screen.setColour(kHighlightColour);
  printImageName(screen, shortNames, baseName, extension);
  // Back to normal, because the caller prints the rest of the line.
  screen.setColour(kNormalColour);
}

void reportVanishedImage(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName) {
  Console& screen = run.console;
  printImageLead(screen, pick(run, {"La ROM ", "The ROM "}), shortNames, baseName);
  screen.printLine(pick(run, {" ya no esta en el directorio INBOX", " is no longer in INBOX folder"}));
}

void printFoundRecord(const RunState& run, const RomCatalogue& catalogue, std::uint32_t n) {
  Console& screen = run.console;
  const NameField name = recordAt(catalogue, n).name;
  // Only trailing blanks are cut, so "Old One   " gives 7 characters; testing size first ends the
  // loop on an all-blank field.
  std::size_t size = name.size();
  while (size > 0 && name[size - 1] == ' ') --size;
  screen.setColour(kHighlightColour);
  screen.printText(std::string_view(name.data(), size));
  screen.setColour(kNormalColour);
  screen.printLine(pick(run, {" encontrada ...", " found ..."}));
}

}  // namespace kartuvo

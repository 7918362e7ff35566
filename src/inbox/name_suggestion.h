// What -ADD tells the person who names an image: one line with what the
// MSX software database says of it, or, for an image the database does not
// know, what the file shows (its size, where its cartridge header is); and
// the name that Up puts into the answer, made from the database's title.
//
// Both are for a person at the keyboard only: piped answers get neither, so
// a script's run reads no database and keeps its bytes. The line is printed
// only when standard output is the terminal too.
#pragma once

#include <string>

#include "image_signature.h"
#include "rom_catalogue.h"
#include "run_state.h"

namespace kartuvo {

struct NameSuggestion {
  std::string line;  // code page 437; empty when nothing is shown
  std::string name;  // the stored form Up offers; empty for none
};

// For an image the catalogue has no record of (or a variant). The database
// is read at the first call of a run that asks at the keyboard. The name is
// the title's, or, where a record holds it or its target file is in know/,
// the next free one the title offers.
NameSuggestion suggestName(const RunState& run, const RomCatalogue& catalogue, const ImageIdentity& image);

// The line, where there is one, in the normal colour.
void printNameSuggestion(Console& screen, const NameSuggestion& suggestion);

// What the file shows, for the line of an image the database does not
// know: "32 KiB, cartridge header AB at 0x4000" (a size that is no whole
// number of KiB in bytes).
std::string imageFacts(const RunState& run, const ImageIdentity& image);

}  // namespace kartuvo

// What -ADD and -RENAME say of an image of inbox/: its name as the user
// knows it, the line of an image that went away, the record it was found to
// be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "command_interpreter.h"
#include "console.h"
#include "rom_catalogue.h"
#include "run_state.h"

namespace kartuvo {

// Prints how messages name an image (command_interpreter.h): the real base
// name for an alias, the short name otherwise; `extension` follows it, in
// the same item of the fit rule.
void printImageName(Console& screen, const ShortNameTable& shortNames, const std::string& baseName,
                    const char* extension = "");

// How every line of -ADD and -RENAME about an image begins: `lead` ("ROM ",
// "The ROM ") in the normal colour, then the image's name and `extension`
// in the highlight colour; the colour is the normal one after it, and the
// caller goes on with the rest of the line.
void printImageLead(Console& screen, std::string_view lead, const ShortNameTable& shortNames,
                    const std::string& baseName, const char* extension = "");

// "The ROM <base> is no longer in INBOX folder", for an image that went away
// between the scan and its turn.
void reportVanishedImage(const RunState& run, const ShortNameTable& shortNames, const std::string& baseName);

// What -ADD says of an image that record n is: its stored name in the
// highlight colour (trailing blanks off; leading blanks, "_" and "~" as the
// database holds them), then " found ...".
void printFoundRecord(const RunState& run, const RomCatalogue& catalogue, std::uint32_t n);

}  // namespace kartuvo

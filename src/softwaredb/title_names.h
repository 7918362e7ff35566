// The catalogue names the software database's titles give. A title is
// cleaned like a typed name after three steps of its own: UTF-8 becomes
// code page 437 ("_" for a character it lacks), the blanks before "(" or
// "[" go, and each of ( ) [ ] becomes "~", so "Hydlide II (Shine of
// Darkness)" is stored as "Hydlide_II~Shine_of_Darkness~" and shown as the
// title reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kartuvo {

// A title in UTF-8 as a stored form (code page 437), whatever its length.
std::string cleanTitle(std::string_view utf8Title);
// The same for a text that is code page 437 already.
std::string cleanCp437Title(std::string_view cp437Title);

// The names a dump's title offers, in order: the title; the title and
// " (<remark>)" where the dump has a remark; then the title and " 2", " 3",
// ... Each is cleaned as a whole and fits in a name field: the title is cut
// at its end for the rest to fit, and an opening "~" the cut leaves at the
// end goes with it. A remark that would leave the title fewer than 16 bytes
// is not offered. `index` 0 is the first.
std::string titleNameCandidate(std::string_view utf8Title, std::string_view utf8Remark, unsigned index);
// The first candidate that is not empty and that `taken` does not refuse.
std::string freeTitleName(std::string_view utf8Title, std::string_view utf8Remark,
                          const std::function<bool(const std::string& storedForm)>& taken);

}  // namespace kartuvo

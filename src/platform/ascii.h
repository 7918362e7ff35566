// ASCII case, the only case the program knows: a-z and A-Z, every other byte
// (code page 437 letters included) is its own upper case. File names, options
// and names are all compared this way.
#pragma once

#include <string>
#include <string_view>

namespace kartuvo {

// a-z become A-Z; every other byte stays.
inline char upperCaseAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

inline std::string upperCaseAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = upperCaseAscii(c);
  return upper;
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperCaseAscii(a[i]) != upperCaseAscii(b[i])) return false;
  }
  return true;
}

}  // namespace kartuvo

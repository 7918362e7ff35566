// Short names: the 8-character base names a DOS-style listing shows for the
// files of a folder. A base name that already is a valid short name keeps it
// (upper-cased); any other one gets an alias such as GAMENA~1 that is unique
// in the listing. Pure logic, no file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kartuvo::platform {

inline constexpr std::size_t kShortNameLength = 8;

// A-Z a-z 0-9 and ! # $ % & ' ( ) - @ ^ _ ` { } ~
bool isShortNameCharacter(unsigned char byte);


// 1 to 8 characters, every one of them a short-name character.
bool isOwnShortName(std::string_view baseName);
// The first six short-name characters of the base name, upper-cased; "ROM"
// when it has none.
std::string aliasPrefix(std::string_view baseName);

// The short names of the base names of one listing, given in listing order:
// result[i] belongs to baseNames[i], and no two are equal. A base name that
// is its own short name keeps it unless an earlier one took the same
// upper-cased form; every other one gets prefix + "~" + the smallest number
// still free, the prefix shortened so that the whole stays within 8
// characters.
//
// `given` (empty, or one entry per base name) holds the short names that the
// volume itself keeps for its files (Windows); a non-empty one is taken as
// it is, before any other, and no alias ever repeats it.
std::vector<std::string> makeShortNames(const std::vector<std::string>& baseNames,
                                        const std::vector<std::string>& given = {});

}  // namespace kartuvo::platform

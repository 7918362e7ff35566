#include "short_names.h"

#include "ascii.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace kartuvo::platform {

namespace {

constexpr std::size_t kAliasPrefixLength = 6;

// prefix + "~" + number, the prefix cut so that the whole fits in 8.
std::string aliasWithNumber(const std::string& prefix, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::size_t room = tail.size() < kShortNameLength ? kShortNameLength - tail.size() : 0;
  return prefix.substr(0, room) + tail;
}

}  // namespace

bool isShortNameCharacter(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
    return true;
  return byte != 0 && std::strchr("!#$%&'()-@^_`{}~", byte) != nullptr;
}

bool isOwnShortName(std::string_view baseName) {
  if (baseName.empty() || baseName.size() > kShortNameLength) return false;
  for (char ch : baseName) {
    if (!isShortNameCharacter(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

std::string aliasPrefix(std::string_view baseName) {
  std::string prefix;
  for (char ch : baseName) {
    if (prefix.size() == kAliasPrefixLength) break;
    unsigned char byte = static_cast<unsigned char>(ch);
    if (isShortNameCharacter(byte)) prefix += upperCaseAscii(static_cast<char>(byte));
  }
  return prefix.empty() ? "ROM" : prefix;
}

std::vector<std::string> makeShortNames(const std::vector<std::string>& baseNames,
                                        const std::vector<std::string>& given) {
  std::vector<std::string> shortNames(baseNames.size());
  std::unordered_set<std::string> taken;
  for (std::size_t i = 0; i < given.size() && i < baseNames.size(); ++i) {
    if (!given[i].empty() && taken.insert(upperCaseAscii(given[i])).second) shortNames[i] = upperCaseAscii(given[i]);
  }
  // First every base name that can keep its own name does, so that an alias
  // never takes the name of a file listed after it.
  for (std::size_t i = 0; i < baseNames.size(); ++i) {
    if (!shortNames[i].empty() || !isOwnShortName(baseNames[i])) continue;
    std::string own = upperCaseAscii(baseNames[i]);
    if (taken.insert(own).second) shortNames[i] = std::move(own);
  }
  // Then the aliases, in listing order. Numbers once taken stay taken, so the
  // search for a prefix goes on where its last one stopped: a folder of
  // thousands of GAMENA~n costs one step per file.
  std::unordered_map<std::string, unsigned> nextNumber;
  for (std::size_t i = 0; i < baseNames.size(); ++i) {
    if (!shortNames[i].empty()) continue;
    std::string prefix = aliasPrefix(baseNames[i]);
    unsigned& number = nextNumber.try_emplace(prefix, 1).first->second;
    std::string alias = aliasWithNumber(prefix, number);
    while (!taken.insert(alias).second) alias = aliasWithNumber(prefix, ++number);
    ++number;
    shortNames[i] = std::move(alias);
  }
  return shortNames;
}

}  // namespace kartuvo::platform

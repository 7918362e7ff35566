/*
 * Builds the names of scratch files and takes the process id back out of them. The parsers mirror
 * the builders: they check the fixed ending first, then accept only plain decimal digits where a
 * number belongs, and answer 0 for anything else. It works on the text alone and touches no file.
 */
#include "scratch_names.h"

#include <cstdlib>

namespace kartuvo::platform {

namespace {

constexpr const char* kReplacementEnding = ".kartuvo-new";

bool endsWith(const std::string& name, const std::string& ending) {
  return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

bool allDigits(const std::string& text, std::size_t most) {
  return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string replacementName(const std::string& target, long pid, unsigned counter) {
  return target + "." + std::to_string(pid) + "." + std::to_string(counter) + kReplacementEnding;
}

std::string copyName(const std::string& target, long pid, const std::string& suffix) {
  return target + "." + std::to_string(pid) + suffix;
}

long replacementOwner(const std::string& name) {
  const std::string ending = kReplacementEnding;
  if (!endsWith(name, ending)) return 0;
  std::string rest = name.substr(0, name.size() - ending.size());
  // The last two dotted parts of the rest are the counter and the pid.
  auto digitsBefore = [&rest](std::string& digits) {
    // Peels from the right, so dots in the target do no harm: "a.b.12.3" gives counter 3, then pid
    // 12, and leaves "a.b".
    std::size_t dot = rest.rfind('.');
    if (dot == std::string::npos) return false;
    digits = rest.substr(dot + 1);
    rest.erase(dot);
    return allDigits(digits, 18);
  };
  std::string counter, pid;
  if (!digitsBefore(counter) || !digitsBefore(pid) || rest.empty()) return 0;
  return std::atol(pid.c_str());
}

long copyOwner(const std::string& name, const std::string& stem, const std::string& suffix) {
  // The length test leaves at least one character between stem and suffix, so the two cannot
  // overlap and the subtraction below cannot wrap.
  if (name.size() <= stem.size() + suffix.size() || name.compare(0, stem.size(), stem) != 0 || !endsWith(name, suffix))
    return 0;
  std::string digits = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
  return allDigits(digits, 9) ? std::strtol(digits.c_str(), nullptr, 10) : 0;
}

}  // namespace kartuvo::platform

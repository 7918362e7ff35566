/*
 * Looks up environment variables, giving nullopt for unset but an empty string for empty;
 * windowsPaths is constantly false.
 */
#include "environment.h"

#include <cstdlib>

namespace kartuvo::platform {

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool windowsPaths() { return false; }

}  // namespace kartuvo::platform

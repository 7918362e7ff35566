/*
 * Reads environment variables as UTF-8 through the wide Win32 call, telling an unset name
 * (nullopt) from an empty value.
 */
#include "environment.h"

#include <windows.h>

#include "win32_text.h"

namespace kartuvo::platform {

std::optional<std::string> environmentVariable(const std::string& name) {
  std::wstring wideName = wideText(name);
  ::SetLastError(ERROR_SUCCESS);
  DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    // Zero with no error: set to the empty text.
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  // This size counts the closing null, the next call's length does not: "abc" gives 4, then 3.
  std::wstring value(size, L'\0');
  DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length == 0 || length >= size) return std::string();
  return narrowName(value.c_str(), static_cast<int>(length));
}

bool windowsPaths() { return true; }

}  // namespace kartuvo::platform

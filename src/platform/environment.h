// The process's environment variables, read through the system's own
// interface (the wide one on Windows), for the few settings the program
// takes from there.
#pragma once

#include <optional>
#include <string>

namespace kartuvo::platform {

// The value of the variable `name` in UTF-8, or nothing when it is not set.
// A variable set to the empty text gives the empty text.
std::optional<std::string> environmentVariable(const std::string& name);

// True on the systems whose file names are Windows's (drive letters, "\").
bool windowsPaths();

}  // namespace kartuvo::platform

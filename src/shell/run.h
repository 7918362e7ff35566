// The course of a run, from start-up to the closing summary.
#pragma once

#include <string>
#include <vector>

namespace kartuvo {

// The whole run for the program's arguments (argv after the program's
// name); returns the exit status.
int runProgram(const std::vector<std::string>& arguments);

}  // namespace kartuvo

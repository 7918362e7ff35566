// The course of a run, from start-up to the closing summary.
#pragma once

#include <string>

namespace kartuvo {

// The whole run for the command tail; returns the exit status.
int runProgram(const std::string& commandTail);

}  // namespace kartuvo

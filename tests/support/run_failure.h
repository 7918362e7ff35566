// For unit tests of steps that can end the run: what the report would say.
#pragma once

#include <string>

#include "failure.h"

namespace kartuvo::testing {

// Runs `step`; when it ends the run, the report's line and the cause's line
// as the run prints them, "Disk full in module KARTUVO  at address
// FFFF:0001\r\nkartuvo: log.txt: File too large\n" (without the hint that
// follows in a folder that is no catalogue); "" when it returns.
template <class Step>
std::string reportOf(Step&& step) {
  try {
    step();
  } catch (const RunFailure& failure) {
    if (failure.userBreak) return reportLine(failure) + "\r\n";
    std::string cause = diagnosticLines(failure.cause);
    return reportLine(failure) + "\r\n" + cause.substr(0, cause.find('\n') + 1);
  }
  return "";
}

}  // namespace kartuvo::testing

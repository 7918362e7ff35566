#include "program_version.h"

#include <string>

#include "failure.h"
#include "terminal.h"

#ifndef KARTUVO_VERSION
#error "the build gives the project's version as KARTUVO_VERSION"
#endif

namespace kartuvo {

const char* programVersion() { return KARTUVO_VERSION; }

int printVersion() {
  // A line feed alone, as every program's --version line ends: this line is
  // read by scripts of this system, not shown in the DOS console's shape.
  std::string line = std::string("kartuvo ") + programVersion() + "\n";
  int error = platform::writeStandardOutput(line.data(), line.size());
  if (error == 0) return 0;
  std::string lines = diagnosticLine({kStandardOutput, systemErrorText(error)});
  platform::writeStandardError(lines.data(), lines.size());
  return 1;
}

}  // namespace kartuvo

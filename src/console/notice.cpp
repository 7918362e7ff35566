#include "notice.h"

#include "terminal.h"
#include "console.h"
#include "cp437.h"

namespace kartuvo {

void tellWhy(Console& screen, const std::string& reason) {
  screen.flush();
  // Output redirected, keyboard at a terminal: the terminal shows the lines
  // printed since the prompt only before the next one. The reason follows
  // them, so they are shown now.
  if (screen.echo()) {
    for (const std::string& line : screen.shownLines()) screen.writeControl(line + "\r\n");
    screen.forgetShownLines();
  }
  std::string line = "kartuvo: " + reason + "\n";
  (void)platform::writeStandardError(line.data(), line.size());
}

std::string quotedName(std::string_view storedForm) { return "\"" + cp437ToUtf8(storedForm) + "\""; }

std::string tooLongReason(const char* what, const std::string& answer) {
  return std::string(what) + " holds at most 48 bytes (this one has " + std::to_string(answer.size()) + ")";
}

std::string takenReason(std::string_view storedForm) { return quotedName(storedForm) + " is already in the catalogue"; }

}  // namespace kartuvo

/*
 * Reads one line from the terminal byte by byte in raw mode, echoing what it accepts and ringing
 * the bell for the rest. Enter returns the line, while Ctrl+C only sets a flag and leaves the
 * loop.
 */
#include "shell/line_editor.h"

#include "posix/terminal.h"
#include "shell/failure.h"
#include "shell/line_input.h"

namespace kartuvo {

std::string editLineAtTerminal(Console& screen) {
  std::string line;
  bool broken = false;
  {
  posix::RawMode raw;
  for (;;) {
    screen.flush();
    unsigned char key;
    int status = posix::readKeyByte(key, -1);
    if (status <= 0) failRun(ErrorNumber::InputPastEndOfFile, Site{0x0106, 0x0001});
    if (key == '\r' || key == '\n') return line;
    if (key == 0x03) {
      posix::discardTypeAhead();
      broken = true;
      break;
    }
    if ((key == 0x7F || key == 0x08) && !line.empty()) {
      line.pop_back();
      screen.writeToScreen("\b \b");
      --screen.column;
      continue;
    }
    if (key >= 0x20 && key != 0x7F && line.size() < kMaxInputLine) {
      line += static_cast<char>(key);
      screen.emit(std::string(1, static_cast<char>(key)));
      continue;
    }
    screen.bell();
  }
  }
  // failBreak does not return, so it is called only after the inner block has destroyed raw.
  if (broken) failBreak();
  return line;
}

}  // namespace kartuvo

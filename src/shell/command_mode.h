// The command a run carries out, chosen by its command line.
#pragma once

#include <cstdint>
#include <string>

namespace kartuvo {

enum class CommandMode : std::uint16_t {
  Help = 0,
  Add = 1,
  Rename = 2,
  Spanish = 3,
  English = 4,
  Edit = 5,
  List = 6,
  Sort = 7,
  Version = 8,         // --version: the program's name and version, nothing else
  UnknownCommand = 9,  // a tail that names no command: the help screen, then a usage error
  Check = 10,          // -CHECK: the images of know/ against their records' hashes
};

// The command tail: blanks at its start skipped, a-z upper-cased, then
// compared whole with each option. The empty tail and -?, /?, -H, -HELP and
// --HELP are Help; anything that is no option is UnknownCommand.
CommandMode parseCommandMode(const std::string& commandTail);

// Help and UnknownCommand: the runs that show the help screen, which take no
// lock and, outside a catalogue folder, make and read no file.
bool showsHelpScreen(CommandMode mode);

}  // namespace kartuvo

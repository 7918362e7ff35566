// The command a run carries out, chosen by its command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "auto_roms.h"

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
  Auto = 11,           // -AUTO: the images the software database knows added without a prompt
};

// The command line: the command and the long options of -AUTO, each taken
// from an argument whole, so that a file name keeps its blanks.
struct CommandLine {
  CommandMode mode = CommandMode::Help;
  std::string tail;  // the arguments joined by single blanks, as messages show it
  AutoOptions autoOptions;
};

// The command tail: blanks at its start skipped, a-z upper-cased, then
// compared whole with each option. The empty tail and -?, /?, -H, -HELP and
// --HELP are Help; anything that is no option is UnknownCommand.
CommandMode parseCommandMode(const std::string& commandTail);

// The arguments: first the tail they make, as parseCommandMode reads it;
// then -AUTO (its word in any letter case, as the first argument that is
// not all blanks) followed by --dry-run, --names FILE or --names=FILE, in
// any order. FILE is the next argument as it is. An option it does not
// know, --names twice or without its FILE make the line UnknownCommand.
CommandLine parseArguments(const std::vector<std::string>& arguments);

// Help and UnknownCommand: the runs that show the help screen, which take no
// lock and, outside a catalogue folder, make and read no file.
bool showsHelpScreen(CommandMode mode);

}  // namespace kartuvo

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
};

// The command tail: blanks at its start skipped, a-z upper-cased, then
// compared whole with each option; anything else is Help.
CommandMode parseCommandMode(const std::string& commandTail);

}  // namespace kartuvo

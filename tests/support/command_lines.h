// Commands of the command interpreter written as DOS command lines, for
// tests that state a command as its line:
//
//   copy system\msx.dat system\msx.da0     byte-for-byte copy, replacing
//   dir inbox\*.rom >system\temp.txt        the INBOX listing
//   attrib -h -r inbox\*.rom                write permission back
//   MOVE /Y "inbox\GAME1.rom" "know\Name.rom"
//
// A line is parsed into the commands the program hands over (ListingCommand,
// AttribCommand, MoveCommand) and carried out by them; `copy`, which the
// program no longer hands over, is carried out here on the program's
// replacement path. A path between double quotes is one literal file name;
// outside quotes, < > | & and a quote are refused, except the ">" of the
// listing. A refused line ends the run as a bad command does, with
// "Illegal function call" and the interpreter's location codes.
#pragma once

#include <string>
#include <variant>

#include "command_interpreter.h"

namespace kartuvo::testing {

struct CopyCommand {  // copy <from> <to>
  std::string from, to;
  bool operator==(const CopyCommand&) const = default;
};
using InterpreterCommand = std::variant<CopyCommand, ListingCommand, AttribCommand, MoveCommand>;

// Parses one command line. A line longer than 124 bytes, or one that is
// none of the four commands, ends the run with "Illegal function call".
InterpreterCommand parseCommandLine(const std::string& commandLine);

// Parses one command line and carries it out, the listing's short names
// going to `shortNames` and a move's coming from it.
[[nodiscard]] CommandOutcome runCommandLine(const std::string& commandLine, ShortNameTable& shortNames);

// A byte-for-byte copy of `from` under the name `to`, replacing `to`. An
// existing `to` keeps its permission bits; one that may not be written is
// refused (EACCES) as the opening for writing would refuse it.
[[nodiscard]] int copyFileReplacing(const std::string& from, const std::string& to);

}  // namespace kartuvo::testing

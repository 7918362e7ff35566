// The command interpreter: the five command lines the program hands over
// (copy, dir, attrib, MOVE) are carried out here natively, never by a shell,
// so no file name is ever read as shell syntax.
//
//   copy system\msx.dat system\msx.da0     byte-for-byte copy, replacing
//   copy system\msx.da0 system\msx.dat
//   dir inbox\*.rom >system\temp.txt        the INBOX listing
//   attrib -h -r inbox\*.rom                write permission back
//   MOVE /Y "inbox\GAME1.rom" "know\Name.rom"
//
// Paths use "\" and code page 437 bytes. A path between double quotes is one
// literal file name: blanks, > | & ; $ and the rest are part of it. Outside
// quotes, < > | & and a quote are refused, except the ">" of the listing.
//
// The listing also fills the run's table from the short base names it shows
// (GAMENA~1) to the real file names of inbox/, through which the images are
// opened and moved afterwards.
#pragma once

#include <string>

namespace kartuvo {

enum class CommandResult {
  Done,
  DifferentTargetExists,  // MOVE: know/ holds another file of that name
  SystemError,            // the operating system refused; see `error`
};

struct CommandOutcome {
  CommandResult result = CommandResult::Done;
  int error = 0;  // errno for SystemError
};

// Carries out one command line and returns how it went. Callers that never
// look at the outcome may ignore it. A line longer than 124 bytes, or one that
// is none of the five, ends the run with "Illegal function call".
CommandOutcome runCommandLine(const std::string& commandLine);

// The real file in inbox/ of a short base name from the listing (GAMENA~1),
// as a path to open: "inbox/Game Name Long.rom". A name the listing did not
// give is taken as inbox/ + name + ".rom", matched ignoring ASCII case.
std::string inboxFileForShortName(const std::string& shortBaseName);

// How a message names the image of a short base name from the listing. An
// alias (GAMENA~1) tells the user nothing and changes from run to run, so
// its image is named by the real base name of its file (the file name
// without ".rom"), in the file system's UTF-8: "Game Name Long". A short
// name that is the file's own name, or one the listing did not give, is
// named as it is, in code page 437.
struct ImageName {
  std::string text;
  bool fileSystemText = false;  // UTF-8 of the file system, not code page 437
};
ImageName imageDisplayName(const std::string& shortBaseName);

}  // namespace kartuvo

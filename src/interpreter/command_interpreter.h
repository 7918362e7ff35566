// The command interpreter: the commands the program hands over (the INBOX
// listing, attrib and MOVE) are carried out here natively, never by a shell,
// so no file name is ever read as shell syntax. Each is written as the DOS
// command line it stands for:
//
//   dir inbox\*.rom >system\temp.txt        the INBOX listing
//   attrib -h -r inbox\*.rom                write permission back
//   MOVE /Y "inbox\GAME1.rom" "know\Name.rom"
//
// Paths use "\" and code page 437 bytes, each one literal file name (as
// between double quotes): blanks, > | & ; $ and the rest are part of it.
//
// The listing also gives the table from the short base names it shows
// (GAMENA~1) to the real file names of inbox/, through which the images are
// opened and moved afterwards. The table belongs to whoever ran the listing
// (the INBOX scan) and is handed to every use of it; nothing here keeps it.
#pragma once

#include <string>
#include <unordered_map>

namespace kartuvo {

enum class CommandResult {
  Done,
  DifferentTargetExists,  // MOVE: know/ holds another file of that name
  SystemError,            // the operating system refused; see `error`
  FolderBrokenOff,        // dir: the folder failed while it was read; see `error`
};

struct CommandOutcome {
  CommandResult result = CommandResult::Done;
  int error = 0;  // errno for SystemError
  // A MOVE that is done: its line, "inbox/<real file name> => know/<new
  // file name> [ok]" in the file system's UTF-8, which the caller shows on
  // the console as the DOS MOVE showed it.
  std::string movedLine;
};

// The short base names of a listing, upper-case, to the real names of the
// files in the folder it listed.
struct ShortNameTable {
  std::string folder;  // as found on disk (inbox, or INBOX from a FAT copy)
  std::unordered_map<std::string, std::string> realNames;
};

// The commands. Paths are written as in a command line: "\" between
// their parts, code page 437 bytes, and each one literal file name (as
// between double quotes).
struct ListingCommand {  // dir inbox\*.rom ><listingFile>
  std::string listingFile;
  bool operator==(const ListingCommand&) const = default;
};
struct AttribCommand {  // attrib -h -r inbox\*.rom
  bool operator==(const AttribCommand&) const = default;
};
struct MoveCommand {  // MOVE /Y "<from>" "<to>"
  std::string from, to;
  bool operator==(const MoveCommand&) const = default;
};

// Carry out one command and say how it went; a caller that does not need
// the outcome says so with (void). A path with an empty part (a leading, doubled
// or trailing "\") ends the run with "Illegal function call".
//
// Lists inbox/ into the listing file and fills `shortNames` from it (a
// folder that cannot be listed leaves it empty).
[[nodiscard]] CommandOutcome runCommand(const ListingCommand& command, ShortNameTable& shortNames);
// The same listing kept in `listing` instead of written: what a run that
// writes nothing reads.
[[nodiscard]] CommandOutcome listInbox(ShortNameTable& shortNames, std::string& listing);
[[nodiscard]] CommandOutcome runCommand(const AttribCommand& command);
// A source in inbox\ named by a short name of `shortNames` is its real
// file; any other path is taken as it is written. A move that is done gives
// its line in `movedLine`; one that fails gives none.
[[nodiscard]] CommandOutcome runCommand(const MoveCommand& command, const ShortNameTable& shortNames);

// The real file in inbox/ of a short base name from the listing (GAMENA~1),
// as a path to open: "inbox/Game Name Long.rom". A name the listing did not
// give is taken as inbox/ + name + ".rom", matched ignoring ASCII case.
std::string inboxFileForShortName(const ShortNameTable& shortNames, const std::string& shortBaseName);

// The file a path of a command line names on this system, as a move's target
// is named: "know\\Game~1~.rom" is "know/Game~1~.rom", the file name one
// that the system can hold, in UTF-8. What a move's line shows of it.
std::string hostFileOf(const std::string& commandPath);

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
ImageName imageDisplayName(const ShortNameTable& shortNames, const std::string& shortBaseName);

// A path of the command line, "\" between its parts, as a path of this
// system, each part a name the system can hold; false when a part is empty
// (a leading, doubled or trailing "\").
[[nodiscard]] bool hostPath(std::string_view path, std::string& out);

}  // namespace kartuvo

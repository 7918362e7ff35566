#include "command_interpreter.h"

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "files.h"
#include "ascii.h"
#include "native_commands.h"
#include "cp437.h"
#include "failure.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace interpreter_sites;  // the location codes, sites.def

constexpr const char* kInboxPattern = "inbox\\*.rom";
constexpr const char* kInboxFolder = "inbox";

// A file name of the command line as a name of the system: the bytes its
// names cannot hold or that would change the path become "_" (NUL, "/" and
// control bytes on POSIX; on Windows also < > : " \ | ? *, and a device's
// name is kept from opening the device), and the code page 437 bytes become
// UTF-8.
std::string hostFileName(std::string_view name) {
  return cp437ToUtf8(platform::holdableFileName(std::string(name)));
}


// The target of a move: a folder, "\", then the new file name, which is one
// literal name whatever it holds, so the file always lands in that folder.
bool hostMoveTarget(std::string_view path, std::string& out) {
  std::size_t slash = path.find('\\');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string fileName = hostFileName(name);
  if (fileName.empty() || fileName == "." || fileName == "..") fileName = "_";
  if (slash == std::string_view::npos) {
    out = fileName;
    return true;
  }
  if (!hostPath(path.substr(0, slash), out)) return false;
  out += "/" + fileName;
  return true;
}

// The source of a move: an image of the listing is found through the table
// of short names; any other path as it is written.
bool hostMoveSource(const ShortNameTable& table, std::string_view path, std::string& out) {
  std::size_t slash = path.rfind('\\');
  if (slash != std::string_view::npos && equalIgnoringCase(path.substr(0, slash), kInboxFolder)) {
    std::string_view name = path.substr(slash + 1);
    if (name.size() > 4 && equalIgnoringCase(name.substr(name.size() - 4), ".rom")) {
      auto found = table.realNames.find(upperCaseAscii(name.substr(0, name.size() - 4)));
      if (found != table.realNames.end()) {
        out = table.folder + "/" + found->second;
        return true;
      }
    }
  }
  return hostPath(path, out);
}

// A command line the interpreter does not carry out: a fault of the
// program itself, never of the user's files.
[[noreturn]] void failCommand(const std::string& commandLine, Site site, const char* detail) {
  failRun(ErrorNumber::IllegalFunctionCall, site, {"command line \"" + cp437ToUtf8(commandLine) + "\"", detail});
}

CommandOutcome outcomeOf(int error) {
  if (error == 0) return {};
  return {CommandResult::SystemError, error, {}};
}

// Each command is carried out by one function, whether it came as a line or
// parsed; `line` is what a report of a bad path shows.

CommandOutcome carryOut(const ListingCommand& command, ShortNameTable& table, const std::string& line) {
  std::string listingPath;
  if (!hostPath(command.listingFile, listingPath))
    failCommand(line, kSiteBadDir, "dir takes inbox\\*.rom, > and the listing file");
  std::string listing;
  CommandOutcome listed = listInbox(table, listing);
  // Part of a folder is no listing of it: nothing is written, the caller
  // stops.
  if (listed.result == CommandResult::FolderBrokenOff) return listed;
  // A listing that cannot be written leaves none: the previous run's
  // listing is gone first, so the scan stops at "File not found" instead of
  // taking it for today's.
  int writeError = platform::writeScratchFile(listingPath, listing);
  return writeError != 0 ? outcomeOf(writeError) : listed;
}

CommandOutcome carryOut(const AttribCommand&) { return outcomeOf(platform::restoreOwnerWrite(kInboxFolder)); }

// How the move's line names a file: the folder as the command line wrote it
// ("inbox", "know"), then the real file name, in the file system's UTF-8.
std::string shownMovePath(std::string_view commandPath, const std::string& hostFile) {
  std::size_t slash = commandPath.rfind('\\');
  std::string folder = slash == std::string_view::npos ? "" : std::string(commandPath.substr(0, slash));
  for (char& c : folder)
    if (c == '\\') c = '/';
  std::size_t hostSlash = hostFile.rfind('/');
  std::string name = hostSlash == std::string::npos ? hostFile : hostFile.substr(hostSlash + 1);
  return folder.empty() ? name : cp437ToUtf8(folder) + "/" + name;
}

CommandOutcome carryOut(const MoveCommand& command, const ShortNameTable& table, const std::string& line) {
  std::string from, to;
  if (!hostMoveSource(table, command.from, from) || !hostMoveTarget(command.to, to))
    failCommand(line, kSiteBadMove, "MOVE takes /Y, a file and its new name");
  int error = platform::moveWithoutReplacing(from, to);
  if (error == EEXIST) return {CommandResult::DifferentTargetExists, 0, {}};
  if (error != 0) return outcomeOf(error);
  // As the DOS MOVE did, a move that is done says so on a line of its own:
  // "inbox/Game Name Long.rom => know/Game_Name.rom [ok]".
  CommandOutcome done;
  done.movedLine = shownMovePath(command.from, from) + " => " + shownMovePath(command.to, to) + " [ok]";
  return done;
}

// A path in double quotes: a command handed over parsed is reported as the
// line that says it.
std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// A path of the command line as a path of this system (command_interpreter.h).
bool hostPath(std::string_view path, std::string& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('\\', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) return false;
    if (!out.empty()) out += '/';
    out += hostFileName(part);
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

CommandOutcome listInbox(ShortNameTable& shortNames, std::string& listing) {
  std::vector<platform::RomFile> files;
  bool brokenOff = false;
  int listError = platform::listRomFiles(kInboxFolder, files, &brokenOff);
  if (brokenOff) return {CommandResult::FolderBrokenOff, listError, {}};
  shortNames.folder = platform::resolvePath(kInboxFolder);
  shortNames.realNames.clear();
  for (const platform::RomFile& file : files) shortNames.realNames.emplace(file.shortName, file.name);
  // A folder that cannot be listed still gets its listing, one without file
  // lines, so the scan that reads it finds no image.
  listing = platform::formatRomListing(kInboxFolder, files, listError == 0);
  return outcomeOf(listError);
}

CommandOutcome runCommand(const ListingCommand& command, ShortNameTable& shortNames) {
  std::string line = std::string("dir ") + kInboxPattern + " >" + quoted(command.listingFile);
  return carryOut(command, shortNames, line);
}

CommandOutcome runCommand(const AttribCommand& command) { return carryOut(command); }

CommandOutcome runCommand(const MoveCommand& command, const ShortNameTable& shortNames) {
  return carryOut(command, shortNames, "MOVE /Y " + quoted(command.from) + " " + quoted(command.to));
}

std::string inboxFileForShortName(const ShortNameTable& table, const std::string& shortBaseName) {
  auto found = table.realNames.find(upperCaseAscii(shortBaseName));
  if (found != table.realNames.end()) return table.folder + "/" + found->second;
  return platform::resolvePath(std::string(kInboxFolder) + "/" + hostFileName(shortBaseName + ".rom"));
}

std::string hostFileOf(const std::string& commandPath) {
  std::string path;
  if (!hostMoveTarget(commandPath, path))
    failCommand(commandPath, kSiteBadMove, "a file's path has an empty part");
  return path;
}

ImageName imageDisplayName(const ShortNameTable& table, const std::string& shortBaseName) {
  std::string shortName = upperCaseAscii(shortBaseName);
  auto found = table.realNames.find(shortName);
  if (found != table.realNames.end()) {
    // Every listed name ends in ".rom", in any letter case.
    std::string realBase = found->second.substr(0, found->second.size() - 4);
    if (upperCaseAscii(realBase) != shortName) return {realBase, true};
  }
  return {shortBaseName, false};
}

}  // namespace kartuvo

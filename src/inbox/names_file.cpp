/*
 * Reads a names file, in which a line pairs an image's file name with a name, split at the first
 * tab. readNamesFile loads the whole file and parseNamesFile cuts it into lines, which judgeLine
 * checks one by one. A bad line does not stop the parsing: it is returned with its problem text,
 * while a failed file operation ends the run.
 */
#include "names_file.h"

#include <cstdint>

#include "cp437.h"
#include "failure.h"
#include "files.h"
#include "name_rules.h"
#include "sites.h"
#include "title_names.h"

namespace kartuvo {

namespace {

using namespace auto_sites;  // the location codes, sites.def

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool holdsControl(std::string_view text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as controls.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

NamesFileLine judgeLine(unsigned number, std::string_view text) {
  NamesFileLine line;
  line.number = number;
  std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) {
    line.problem = "no tab between the file name and the name";
    return line;
  }
  // Judged over the whole line, so one malformed byte makes both the file name and the name be
  // read as code page 437.
  bool utf8 = isWellFormedUtf8(text);
  std::string_view fileName = text.substr(0, tab);
  const std::string name = trimBlanks(text.substr(tab + 1));
  line.fileName = utf8 ? std::string(fileName) : cp437ToUtf8(fileName);
  if (fileName.empty()) {
    line.problem = "no file name before the tab";
  } else if (name.empty()) {
    line.problem = "no name after the tab";
  } else if (holdsControl(name)) {
    line.problem = "the name holds a control character (a second tab?)";
  } else {
    line.name = utf8 ? cleanTitle(name) : cleanCp437Title(name);
    // The limit applies to the cleaned name: 48 bytes pass, 49 do not, however long the text in
    // the file was.
    if (line.name.size() > kNameSize)
      line.problem = "a name holds at most 48 bytes (this one has " + std::to_string(line.name.size()) +
                     " once cleaned)";
  }
  return line;
}

}  // namespace

std::vector<NamesFileLine> parseNamesFile(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  std::vector<NamesFileLine> lines;
  unsigned number = 0;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view text = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ++number;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.empty() || text.front() == '#') continue;
    lines.push_back(judgeLine(number, text));
  }
  return lines;
}

std::vector<NamesFileLine> readNamesFile(const std::string& path) {
  platform::FileHandle file;
  if (int error = platform::openFile(path, platform::OpenRequest{}, file))
    failRunErrno(error, path, kSiteOpenNamesFile);
  std::uint64_t length = 0;
  if (int error = platform::fileLength(file, length)) failRunErrno(error, path, kSiteReadNamesFile);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  std::size_t got = 0;
  if (int error = platform::readAt(file, 0, bytes.data(), bytes.size(), got))
    failRunErrno(error, path, kSiteReadNamesFile);
  // The read may bring fewer bytes than the length asked for earlier; the zero bytes left over
  // would otherwise be parsed as text.
  bytes.resize(got);
  if (int error = platform::closeFile(file)) failRunErrno(error, path, kSiteCloseNamesFile);
  return parseNamesFile(bytes);
}

}  // namespace kartuvo

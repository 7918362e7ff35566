// The native commands' work that is the same on every system, built on the
// file layer alone: the copy, the listing's text, and the pieces of
// file_work.h.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ascii.h"
#include "file_work.h"
#include "files.h"
#include "native_commands.h"
#include "short_names.h"
#include "terminal.h"

namespace kartuvo::platform {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr const char* kLineEnd = "\r\n";

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The real name as the listing shows it: a control byte would end the line
// early (CR, LF) or the whole listing (Ctrl-Z), so it shows as "?".
std::string visibleName(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
  }
  return out;
}

// mm-dd-yy and the 12-hour time " 9:05p" of a modification time, local time.
std::string listingStamp(std::int64_t modified) {
  LocalTime local = localTimeOf(modified);
  int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %2d:%02d%c", local.month % 100, local.day % 100,
                local.year % 100, hour, local.minute, local.hour < 12 ? 'a' : 'p');
  return text;
}

}  // namespace

int openNewFileBeside(const std::string& target, NewFile& file) {
  if (int error = openReplacement(target, file.handle)) return error;
  file.target = target;
  file.path = file.handle.path;
  return 0;
}

int placeNewFile(NewFile& file) {
  int error = placeReplacement(file.handle, file.target);
  file.placed = true;
  return error;
}

int refuseUnwritable(const std::string& target) {
  PathKind kind = PathKind::Missing;
  if (int error = pathKind(target, kind)) return error;
  if (kind == PathKind::Missing) return 0;
  FileHandle probe;
  OpenRequest request;
  request.access = Access::WriteOnly;
  return openFile(target, request, probe);
}

int copyBytes(const FileHandle& from, const FileHandle& to) {
  std::string buffer(kChunk, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (int error = readAt(from, offset, buffer.data(), buffer.size(), got)) return error;
    if (got == 0) return 0;
    if (int error = writeAt(to, offset, buffer.data(), got)) return error;
    offset += got;
  }
}

int openForReading(const std::string& path, FileHandle& handle) {
  OpenRequest request;
  request.access = Access::ReadOnly;
  return openFile(path, request, handle);
}

int compareContents(const std::string& first, const std::string& second, bool& same) {
  same = false;
  FileHandle a, b;
  if (int error = openForReading(first, a)) return error;
  if (int error = openForReading(second, b)) return error;
  std::uint64_t lengthA = 0, lengthB = 0;
  if (int error = fileLength(a, lengthA)) return error;
  if (int error = fileLength(b, lengthB)) return error;
  if (lengthA != lengthB) return 0;
  std::string bufferA(kChunk, '\0'), bufferB(kChunk, '\0');
  for (std::uint64_t offset = 0;;) {
    std::size_t gotA = 0, gotB = 0;
    if (int error = readAt(a, offset, bufferA.data(), kChunk, gotA)) return error;
    if (int error = readAt(b, offset, bufferB.data(), kChunk, gotB)) return error;
    if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return 0;
    if (gotA == 0) break;
    offset += gotA;
  }
  same = true;
  return 0;
}

bool endsWithRomExtension(const std::string& name) {
  return name.size() >= 4 && equalIgnoringCase(std::string_view(name).substr(name.size() - 4), ".rom");
}

int copyFileReplacing(const std::string& from, const std::string& to) {
  FileHandle source;
  if (int error = openForReading(from, source)) return error;
  std::string target = followLinks(to);
  if (int error = refuseUnwritable(target)) return error;
  NewFile copy;
  if (int error = openNewFileBeside(target, copy)) return error;
  if (int error = copyBytes(source, copy.handle)) return error;
  return placeNewFile(copy);
}

std::string formatRomListingLine(const RomFile& file) {
  std::string line = file.shortName;
  line.resize(std::max(line.size(), kShortNameLength), ' ');
  line += ' ';
  line += upperCaseAscii(file.name.substr(file.name.size() - 3));
  line += ' ';
  line += rightAligned(std::to_string(file.size), 12);
  line += ' ';
  line += listingStamp(file.modified);
  line += ' ';
  line += visibleName(file.name);
  return line;
}

std::string formatRomListing(const std::string& folderLabel, const std::vector<RomFile>& files,
                             bool folderListed) {
  std::string text;
  text += std::string(" Volume in drive C has no label") + kLineEnd;
  text += " Directory of " + visibleName(folderLabel) + kLineEnd;
  text += kLineEnd;
  if (!folderListed) return text + " File not found" + kLineEnd;
  std::uint64_t totalBytes = 0;
  for (const RomFile& file : files) {
    text += formatRomListingLine(file) + kLineEnd;
    totalBytes += file.size;
  }
  text += rightAligned(std::to_string(files.size()), 9) + " file(s)" +
          rightAligned(std::to_string(totalBytes), 15) + " bytes" + kLineEnd;
  return text;
}

}  // namespace kartuvo::platform

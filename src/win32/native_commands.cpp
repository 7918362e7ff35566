#include "native_commands.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ascii.h"
#include "files.h"
#include "short_names.h"
#include "win32_text.h"

namespace kartuvo::platform {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr const char* kLineEnd = "\r\n";

// The replacement of a file (see openReplacement), thrown away unless it
// got into place.
struct NewFile {
  FileHandle handle;
  std::string target;
  std::string path;  // where the new contents are written
  bool placed = false;
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (!placed && !target.empty()) discardReplacement(handle);
  }
};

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

// An existing target that may not be written (the read-only mark) is
// refused, as opening it for writing would refuse it.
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

// Sets `same` when both files hold exactly the same bytes.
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

std::string folderPart(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// `target` exists already. Only a regular file of exactly the same bytes lets
// the move go on: it stays as it is and `from` goes, which ends the same as
// replacing it, without ever writing over a file in the target's folder.
int settleExistingTarget(const std::string& from, const std::string& target) {
  PathKind kind = PathKind::Missing;
  if (int error = pathKind(target, kind)) return error;
  // Gone since the move saw it: one more try, still without replacing.
  if (kind == PathKind::Missing) return renameWithoutReplacing(from, target);
  if (kind != PathKind::File) return EEXIST;
  std::uint64_t sourceVolume = 0, sourceIndex = 0, targetVolume = 0, targetIndex = 0;
  if (int error = fileIdentity(from, sourceVolume, sourceIndex)) return error;
  if (fileIdentity(target, targetVolume, targetIndex) == 0 && sourceVolume == targetVolume &&
      sourceIndex == targetIndex) {
    // Two names of one file (a hard link) in two folders: dropping the
    // source name leaves the file where it should be. In one folder they are
    // one entry spelt in two letter cases, which must not be removed.
    std::uint64_t fromFolder = 0, toFolder = 0, volume = 0;
    if (fileIdentity(folderPart(from), volume, fromFolder) == 0 &&
        fileIdentity(folderPart(target), volume, toFolder) == 0 && fromFolder == toFolder)
      return 0;
    return removeFile(from);
  }
  bool same = false;
  if (int error = compareContents(from, target, same)) return error;
  if (!same) return EEXIST;
  return removeFile(from);
}

// Across volumes: a copy beside the target with the original's times,
// flushed, put into place without replacing, and only then the original
// removed.
int moveAcrossVolumes(const std::string& from, const std::string& target) {
  PathKind kind = PathKind::Missing;
  if (int error = pathKind(target, kind)) return error;
  if (kind != PathKind::Missing) return settleExistingTarget(from, target);
  FileHandle source;
  if (int error = openForReading(from, source)) return error;
  NewFile copy;
  if (int error = openNewFileBeside(target, copy)) return error;
  if (int error = copyBytes(source, copy.handle)) return error;
  FILETIME created, accessed, written;
  if (::GetFileTime(systemHandle(source.fd), &created, &accessed, &written))
    ::SetFileTime(systemHandle(copy.handle.fd), &created, &accessed, &written);
  unsigned mode = 0;
  if (permissionBits(from, mode) == 0) (void)setPermissionBits(copy.handle, mode);
  if (int error = syncFile(copy.handle)) return error;
  if (int error = closeFile(copy.handle)) return error;
  int placed = renameWithoutReplacing(copy.path, target);
  if (placed == EEXIST) {
    // Someone put a file there meanwhile; the copy is judged like the original.
    if (int error = settleExistingTarget(copy.path, target)) return error;
    copy.placed = true;
    return removeFile(from);
  }
  if (placed != 0) return placed;
  copy.placed = true;
  if (int error = removeFile(from)) {
    // The original could not go: take the copy back, so the file is in one
    // place only and the move is reported as not done.
    (void)removeFile(target);
    return error;
  }
  return 0;
}

bool endsWithRomExtension(const std::string& name) {
  if (name.size() < 4) return false;
  const char* ext = name.c_str() + name.size() - 4;
  return ext[0] == '.' && (ext[1] | 0x20) == 'r' && (ext[2] | 0x20) == 'o' && (ext[3] | 0x20) == 'm';
}

// True under Wine: its short names are made up from a hash of the long name
// by Wine itself, not kept by the volume (a Linux file system has none), so
// the alias rule stands in for them as on POSIX.
bool shortNamesAreInvented() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The short base name the volume keeps for `folder`/`name` ("GAMENA~1" for
// "Game Name Long.rom"), or "" where it keeps none: FAT always has them,
// NTFS where 8.3 names are on, exFAT and ReFS never.
std::string volumeShortName(const std::string& folder, const std::string& name) {
  std::wstring path = widePath(folder + "/" + name);
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::wstring shortPath(buffer, length);
  std::size_t slash = shortPath.find_last_of(L"\\/");
  std::string shortName = narrowName(shortPath.c_str() + (slash == std::wstring::npos ? 0 : slash + 1));
  if (equalIgnoringCase(shortName, name)) return "";  // no short name of its own
  std::size_t dot = shortName.rfind('.');
  if (dot == std::string::npos || !equalIgnoringCase(shortName.substr(dot), ".ROM")) return "";
  std::string base = shortName.substr(0, dot);
  if (base.empty() || base.size() > kShortNameLength) return "";
  for (char ch : base) {
    if (!isShortNameCharacter(static_cast<unsigned char>(ch))) return "";
  }
  return upperCaseAscii(base);
}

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

// mm-dd-yy and the 12-hour time " 9:05p" of a modification time, in the
// local time of that day (its summer time or not).
std::string listingStamp(std::int64_t modified) {
  std::uint64_t ticks = static_cast<std::uint64_t>(modified + 11644473600LL) * 10000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    local = SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0};
  int hour = local.wHour % 12 == 0 ? 12 : local.wHour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %2d:%02d%c", local.wMonth % 100, local.wDay % 100,
                local.wYear % 100, hour, local.wMinute, local.wHour < 12 ? 'a' : 'p');
  return text;
}

}  // namespace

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

int writeScratchFile(const std::string& path, const std::string& bytes) {
  std::string target = resolvePath(path);
  PathKind kind = PathKind::Missing;
  if (int error = pathKind(target, kind)) return error;
  if (kind == PathKind::File) {
    if (int error = removeFile(target); error != 0 && error != ENOENT) return error;
  }
  if (int error = refuseUnwritable(target)) return error;
  NewFile file;
  if (int error = openNewFileBeside(target, file)) return error;
  if (int error = writeAt(file.handle, 0, bytes.data(), bytes.size())) return error;
  return placeNewFile(file);
}

int listRomFiles(const std::string& folder, std::vector<RomFile>& files) {
  files.clear();
  std::vector<FolderEntry> entries;
  if (int error = listFolder(folder, entries)) return error;
  for (FolderEntry& entry : entries) {
    if (entry.kind != PathKind::File) continue;
    if (entry.name.size() <= 4 || entry.name[0] == '.' || !endsWithRomExtension(entry.name)) continue;
    RomFile file;
    file.name = std::move(entry.name);
    file.size = entry.size;
    file.modified = entry.modified;
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const RomFile& a, const RomFile& b) { return a.name < b.name; });
  std::vector<std::string> baseNames, given;
  baseNames.reserve(files.size());
  bool askVolume = !shortNamesAreInvented();
  std::string realFolder = resolvePath(folder);
  for (const RomFile& file : files) {
    baseNames.push_back(file.name.substr(0, file.name.size() - 4));
    given.push_back(askVolume ? volumeShortName(realFolder, file.name) : "");
  }
  std::vector<std::string> shortNames = makeShortNames(baseNames, given);
  for (std::size_t i = 0; i < files.size(); ++i) files[i].shortName = std::move(shortNames[i]);
  return 0;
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

// attrib -h -r: the hidden and read-only marks of every listed .rom file go.
int restoreOwnerWrite(const std::string& folder) {
  std::vector<RomFile> files;
  if (int error = listRomFiles(folder, files)) return error;
  std::string realFolder = resolvePath(folder);
  int firstError = 0;
  for (const RomFile& file : files) {
    std::wstring path = widePath(realFolder + "/" + file.name);
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (firstError == 0) firstError = lastErrno();
      continue;
    }
    constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (attributes & kMarks) == 0) continue;
    DWORD cleared = attributes & ~kMarks;
    if (!::SetFileAttributesW(path.c_str(), cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared) && firstError == 0)
      firstError = lastErrno();
  }
  return firstError;
}

int moveWithoutReplacing(const std::string& from, const std::string& to) {
  std::string source = resolvePath(from);
  std::string target = to;
  int error = renameWithoutReplacing(source, target);
  if (error == EEXIST) return settleExistingTarget(source, target);
  if (error == EXDEV) return moveAcrossVolumes(source, target);
  return error;
}

}  // namespace kartuvo::platform

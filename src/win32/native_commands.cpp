#include "native_commands.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ascii.h"
#include "file_work.h"
#include "files.h"
#include "short_names.h"
#include "win32_text.h"

namespace kartuvo::platform {

namespace {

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
    if (fileIdentity(folderOf(from), volume, fromFolder) == 0 &&
        fileIdentity(folderOf(target), volume, toFolder) == 0 && fromFolder == toFolder)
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
std::string keptShortName(const std::string& folder, const std::string& name) {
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

}  // namespace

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
    given.push_back(askVolume ? keptShortName(realFolder, file.name) : "");
  }
  std::vector<std::string> shortNames = makeShortNames(baseNames, given);
  for (std::size_t i = 0; i < files.size(); ++i) files[i].shortName = std::move(shortNames[i]);
  return 0;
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

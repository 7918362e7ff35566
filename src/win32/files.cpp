#include "files.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ascii.h"
#include "system_files.h"
#include "scratch_names.h"
#include "win32_text.h"

namespace kartuvo::platform {

// ---- Text and errors shared by the Win32 files ------------------------------

std::wstring wideText(const std::string& text) {
  // MultiByteToWideChar fails for a length of zero, so empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call has no buffer and only returns the number of UTF-16 units needed; the second
  // fills a string of that size. As the length is given, no terminating zero is counted or stored.
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::wstring widePath(const std::string& path) {
  std::wstring wide = wideText(path);
  for (wchar_t& ch : wide) {
    if (ch == L'/') ch = L'\\';
  }
  return wide;
}

// A negative length means that the name ends with a zero and is measured here; followLinks and
// physicalFolderOf pass the length the system gave them.
std::string narrowName(const wchar_t* name, int length) {
  if (length < 0) length = static_cast<int>(std::wcslen(name));
  if (length == 0) return std::string();
  int size = ::WideCharToMultiByte(CP_UTF8, 0, name, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name, length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

// Several system codes share one errno, so a caller that must tell them apart, as kindOfPath does,
// looks at the DWORD first. A code not listed becomes EIO, never 0, so an unknown failure is not
// taken for success.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_BUSY:
    case ERROR_DRIVE_LOCKED: return EBUSY;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOTSUP;
    default: return EIO;  // ERROR_CRC, ERROR_NOT_READY, ERROR_GEN_FAILURE, ...
  }
}

// Reads the calling thread's last error, so it belongs directly after the failed call: a later
// system call may overwrite it.
int lastErrno() { return errnoOf(::GetLastError()); }

std::int64_t unixSeconds(const FILETIME& time) {
  // Both values are cut to whole seconds before the signed subtraction. 116444736010000000 ticks
  // give 11644473601 - 11644473600 = 1; half a second before 1970 gives -1, so earlier times round
  // down and do not wrap.
  std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr std::uint64_t kEpochTicks = 116444736000000000ULL;  // 1970-01-01 in 100 ns since 1601
  return static_cast<std::int64_t>(ticks / 10000000ULL) - static_cast<std::int64_t>(kEpochTicks / 10000000ULL);
}

// The handle is only borrowed: the descriptor still owns it, so the result must not go to
// CloseHandle.
HANDLE systemHandle(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

namespace {

// FILE_SHARE_DELETE lets a file be renamed or deleted while it is open; removeLockFile depends on
// it when it deletes the lock file before closing it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD attributesOf(const std::string& path) { return ::GetFileAttributesW(widePath(path).c_str()); }

// Looks at the path itself, so a link that leads nowhere still exists. A failed query, for
// whatever cause, also gives false.
bool exists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// The file or folder behind `path` opened for no more than its attributes;
// a symbolic link is followed unless `followLink` is false.
HANDLE openForQuery(const std::string& path, bool followLink) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return ::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

// Tells whether two handles lead to the same file, whatever names they were opened by. The index
// is compared together with the volume because another volume can use the same index.
struct Identity {
  std::uint64_t volume = 0, index = 0;
  bool operator==(const Identity& other) const { return volume == other.volume && index == other.index; }
};

int identityOf(HANDLE handle, Identity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return lastErrno();
  identity.volume = info.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves: high 1 and low 2 make 0x100000002.
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

int identityOfPath(const std::string& path, bool followLink, Identity& identity) {
  HANDLE handle = openForQuery(path, followLink);
  if (handle == INVALID_HANDLE_VALUE) return lastErrno();
  // A failure is already turned into an errno here, before CloseHandle can disturb the last error.
  int error = identityOf(handle, identity);
  ::CloseHandle(handle);
  return error;
}

// The kind of what `path` names, a symbolic link followed.
int kindOfPath(const std::string& path, PathKind& kind) {
  DWORD attributes = attributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    // Absence is an answer, not an error: the result is 0 with PathKind::Missing. A name Windows
    // cannot hold counts as absent too. Other failures return an errno and leave kind as it was.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) {
      kind = PathKind::Missing;
      return 0;
    }
    return errnoOf(error);
  }
  // The attributes read so far are those of the link itself; those of its target replace them
  // before the kind is judged.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    HANDLE handle = openForQuery(path, true);
    if (handle == INVALID_HANDLE_VALUE) {
      kind = PathKind::Missing;  // a link that leads nowhere
      return 0;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known) return lastErrno();
    attributes = info.dwFileAttributes;
  }
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder
         : (attributes & FILE_ATTRIBUTE_DEVICE)  ? PathKind::Other
                                                 : PathKind::File;
  return 0;
}

// The errno of a path that the system did not find: ENOTDIR when a file
// stands where one of its folders should be (as POSIX tells it), ENOENT
// otherwise.
int missingPathError(const std::string& path) {
  // Cuts off one component per turn until an ancestor exists. For inbox/a.rom/x with a file
  // inbox/a.rom, the first cut reaches that file and gives ENOTDIR. If a.rom is missing too, the
  // second cut reaches the folder inbox and gives ENOENT. The loop ends because each cut shortens
  // the path.
  for (std::string folder = path;;) {
    std::size_t slash = folder.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return ENOENT;
    folder.erase(slash);
    DWORD attributes = attributesOf(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ENOENT : ENOTDIR;
  }
}

// errnoOf for a call on `path`.
int pathErrno(DWORD error, const std::string& path) {
  // These codes leave open whether something is absent or a file stands in a folder's place, so
  // the path is examined instead of using the fixed mapping of errnoOf.
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY || error == ERROR_FILE_NOT_FOUND)
    return missingPathError(path);
  return errnoOf(error);
}

// True when `pid` names no running process: the scratch file it wrote was
// left by a run that ended without taking it away (a kill). Our own number
// and a process we may not look at are not.
bool leftByEndedProcess(long pid) {
  // Zero and negative numbers name no owner, so a file with such a number is never counted as left
  // behind.
  if (pid <= 0 || static_cast<DWORD>(pid) == ::GetCurrentProcessId()) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // OpenProcess reports ERROR_INVALID_PARAMETER for a number that no process has. After any other
  // error, such as a refused access, the process may still be running, so its file is kept.
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // An ended process can still be opened while someone holds a handle to it, so the successful
  // open alone does not prove that it runs.
  bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

// The next entry of a search of `folder`: false at its end with `error` 0,
// or on a failed read with its errno, so that a broken read is never taken
// for the end of the folder. `readDir` is asked before each read.
bool nextFound(HANDLE search, const std::string& folder, WIN32_FIND_DATAW& found, int& error,
               os::FaultCheck readDir) {
  if ((error = readDir(FileOp::ReadDir, folder)) != 0) return false;
  if (::FindNextFileW(search, &found)) return true;
  DWORD failure = ::GetLastError();
  error = failure == ERROR_NO_MORE_FILES ? 0 : errnoOf(failure);
  return false;
}

// A freshly opened system handle as a descriptor of the C library, which
// closes the handle with it.
int descriptorOf(HANDLE handle) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  // Without a descriptor nothing else would close the handle. The caller therefore must not close
  // it after this call, whether it succeeded or not.
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without this test, moving a handle onto itself would close the descriptor it is meant to keep.
  // Setting other.fd to -1 below keeps the other destructor from closing the descriptor that has
  // moved here.
  if (this != &other) {
    if (fd >= 0) ::_close(fd);
    fd = other.fd;
    path = std::move(other.path);
    other.fd = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  // A negative fd marks an empty handle. An error of this close is lost, so code that must know
  // whether closing worked calls closeFile first.
  if (fd >= 0) ::_close(fd);
}

// The file systems of Windows find a name whatever its letter case already.
std::string resolvePath(const std::string& path) { return path; }

std::string resolveFolderOf(const std::string& path) { return path; }

std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  // inbox/a.rom gives inbox, a.rom gives "." and /a.rom gives "/", since cutting at a leading
  // slash would leave an empty path.
  return slash == std::string::npos ? "." : slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

namespace {

DWORD desiredAccess(const OpenRequest& request) {
  DWORD access = 0;
  switch (request.access) {
    case Access::ReadOnly: access = GENERIC_READ; break;
    case Access::WriteOnly: access = GENERIC_WRITE; break;
    case Access::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  if (request.append) access |= FILE_APPEND_DATA;
  return access;
}

// What an opening opened is a file on a disk the request may use, emptied
// when it asks so; the error of the opening otherwise.
int acceptOpened(HANDLE handle, const std::string& real, const OpenRequest& request, os::FaultCheck inside) {
  if (int fault = inside(FileOp::Fstat, real)) return fault;
  // A device (NUL, CON, COM1, a pipe) in a file's place is no file.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return ENXIO;
  if (request.truncate) {
    LARGE_INTEGER size;
    if (::GetFileSizeEx(handle, &size) && size.QuadPart != 0) {
      FILE_END_OF_FILE_INFO end{};
      if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) return lastErrno();
    }
  }
  return 0;
}

}  // namespace

int os::openFile(const std::string& path, const OpenRequest& request, FileHandle& out, FaultCheck inside) {
  std::string real = resolvePath(path);
  // A folder opens without complaint with the right flags; the program wants a file.
  DWORD attributes = attributesOf(real);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
  DWORD disposition = !request.create ? OPEN_EXISTING : request.exclusive ? CREATE_NEW : OPEN_ALWAYS;
  // A file that is appended to is never written through a link: a reparse
  // point under the name is refused.
  if (request.noLink && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return ELOOP;
  // Shared for everything, as POSIX files are: the file may be renamed or
  // replaced while the run has it open.
  HANDLE handle = ::CreateFileW(widePath(real).c_str(), desiredAccess(request), kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // A file that does not exist may still fail as a refused access when its
    // folder is a file.
    if (error == ERROR_ACCESS_DENIED && attributes == INVALID_FILE_ATTRIBUTES && !exists(folderOf(real)))
      return missingPathError(real);
    return pathErrno(error, real);
  }
  // A file this opening made (it was not there before) goes again when the
  // opening fails after all: a scratch file must not outlive its step.
  const bool created = request.create && (request.exclusive || ::GetLastError() != ERROR_ALREADY_EXISTS);
  if (int error = acceptOpened(handle, real, request, inside)) {
    ::CloseHandle(handle);
    if (created) ::DeleteFileW(widePath(real).c_str());
    return error;
  }
  int fd = descriptorOf(handle);
  if (fd < 0) {
    if (created) ::DeleteFileW(widePath(real).c_str());
    return EMFILE;
  }
  FileHandle opened(fd);
  opened.path = real;
  out = std::move(opened);
  return 0;
}

int os::closeFile(FileHandle& file) {
  if (file.fd < 0) return 0;
  int result = ::_close(file.fd);
  file.fd = -1;
  return result == 0 ? 0 : EIO;
}

namespace {

// Splits the offset into the two halves WriteFile and ReadFile expect: 0x100000005 becomes Offset
// 5 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

// Split by at, this sets both halves to 0xFFFFFFFF, which WriteFile takes as the end of the file.
constexpr std::uint64_t kAtTheEnd = ~std::uint64_t{0};  // WriteFile: append

int writeAllBytes(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size) {
  HANDLE handle = systemHandle(file.fd);
  const char* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    OVERLAPPED place = at(offset == kAtTheEnd ? kAtTheEnd : offset + done);
    DWORD wrote = 0;
    if (!::WriteFile(handle, in + done, chunk, &wrote, &place)) return lastErrno();
    if (wrote == 0) return ENOSPC;
    done += wrote;
  }
  return 0;
}

}  // namespace

int os::readAt(const FileHandle& file, std::uint64_t offset, void* buffer, std::size_t size,
           std::size_t& got) {
  got = 0;
  HANDLE handle = systemHandle(file.fd);
  char* out = static_cast<char*>(buffer);
  while (got < size) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    OVERLAPPED place = at(offset + got);
    DWORD read = 0;
    if (!::ReadFile(handle, out + got, chunk, &read, &place)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return lastErrno();
    }
    if (read == 0) break;
    got += read;
  }
  return 0;
}

int os::writeAt(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size) {
  return writeAllBytes(file, offset, buffer, size);
}

int os::appendBytes(const FileHandle& file, const void* buffer, std::size_t size) {
  return writeAllBytes(file, kAtTheEnd, buffer, size);
}

int os::fileLength(const FileHandle& file, std::uint64_t& length) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(systemHandle(file.fd), &size)) return lastErrno();
  length = static_cast<std::uint64_t>(size.QuadPart);
  return 0;
}

int os::truncateFile(const FileHandle& file, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return ::SetFileInformationByHandle(systemHandle(file.fd), FileEndOfFileInfo, &end, sizeof end) ? 0
                                                                                                    : lastErrno();
}

namespace {

int flushToDisk(const FileHandle& file) {
  if (::FlushFileBuffers(systemHandle(file.fd))) return 0;
  // A file opened only for reading has nothing of this run's to flush.
  if (::GetLastError() == ERROR_ACCESS_DENIED) return 0;
  return lastErrno();
}

}  // namespace

int os::syncFile(const FileHandle& file) {
  return flushToDisk(file);
}

int os::syncFileData(const FileHandle& file) {
  return flushToDisk(file);
}

// Windows finds a name whatever its letter case: no folder is read for it.
int os::pathKind(const std::string& path, PathKind& kind, FaultCheck) {
  std::string real = resolvePath(path);
  return kindOfPath(real, kind);
}

int os::fileIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  Identity identity;
  if (int error = identityOfPath(resolvePath(path), true, identity)) return error;
  device = identity.volume;
  inode = identity.index;
  return 0;
}

int os::stillNamesFile(const FileHandle& file, const std::string& path, bool& same) {
  same = false;
  std::string real = resolvePath(path);
  Identity open, named;
  if (int error = identityOf(systemHandle(file.fd), open)) return error;
  int error = identityOfPath(real, false, named);
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  same = open == named;
  return 0;
}

// Windows has no permission bits: a file is read-only (0444) or not (0666),
// a folder 0777.
int os::permissionBits(const std::string& path, unsigned& mode) {
  std::string real = resolvePath(path);
  DWORD attributes = attributesOf(real);
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrno();
  mode = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0777 : (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return 0;
}

namespace {

EntryStatus statusOf(const BY_HANDLE_FILE_INFORMATION& info, bool followed) {
  EntryStatus status;
  DWORD attributes = info.dwFileAttributes;
  status.link = !followed && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  status.kind = status.link                                ? PathKind::Other
                : (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder
                : (attributes & FILE_ATTRIBUTE_DEVICE)    ? PathKind::Other
                                                          : PathKind::File;
  status.device = info.dwVolumeSerialNumber;
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.owner.known = true;  // nothing to hand on: see ownerOf
  status.permissions = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0777
                       : (attributes & FILE_ATTRIBUTE_READONLY) ? 0444
                                                                 : 0666;
  return status;
}

}  // namespace

int os::entryStatus(const std::string& path, EntryStatus& status) {
  HANDLE handle = openForQuery(path, false);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return errnoOf(error);
    status = EntryStatus{};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(handle, &info);
  int error = known ? 0 : lastErrno();
  ::CloseHandle(handle);
  if (known) status = statusOf(info, false);
  return error;
}

int os::openFileStatus(const FileHandle& file, EntryStatus& status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(systemHandle(file.fd), &info)) return lastErrno();
  status = statusOf(info, true);
  return 0;
}

int os::copyFileTimes(const FileHandle& from, const FileHandle& to) {
  FILETIME created, accessed, written;
  if (!::GetFileTime(systemHandle(from.fd), &created, &accessed, &written)) return lastErrno();
  return ::SetFileTime(systemHandle(to.fd), &created, &accessed, &written) ? 0 : lastErrno();
}

// The owner of a new file is the process's, its access the folder's: there
// is nothing to hand on.
FileOwner ownerOf(const std::string& path) {
  FileOwner owner;
  owner.known = exists(resolvePath(path));
  return owner;
}

void os::giveOwner(const FileHandle&, const FileOwner&, FaultCheck) {}

namespace {

DWORD withReadOnlyMark(DWORD attributes, unsigned mode) {
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is taken off before the marks are
  // changed and given back when none remain. One write bit is enough to make a file writable: 0644
  // clears the read-only mark, 0444 sets it. Other marks, such as hidden, are kept.
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  if ((mode & 0222) == 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  else
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

}  // namespace

int os::setPermissionBits(const std::string& path, unsigned mode) {
  std::string real = resolvePath(path);
  DWORD attributes = attributesOf(real);
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrno();
  return ::SetFileAttributesW(widePath(real).c_str(), withReadOnlyMark(attributes, mode)) ? 0 : lastErrno();
}

int os::setPermissionBits(const FileHandle& file, unsigned mode) {
  HANDLE handle = systemHandle(file.fd);
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return lastErrno();
  info.FileAttributes = withReadOnlyMark(info.FileAttributes, mode);
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) ? 0 : lastErrno();
}

int os::giveOwnerWrite(const std::string& path, unsigned) {
  std::wstring wide = widePath(resolvePath(path));
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastErrno();
  constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (attributes & kMarks) == 0) return 0;
  DWORD cleared = attributes & ~kMarks;
  return ::SetFileAttributesW(wide.c_str(), cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared) ? 0 : lastErrno();
}

int os::renamePath(const std::string& from, const std::string& to) {
  std::string realFrom = resolvePath(from);
  std::string realTo = resolvePath(to);
  return ::MoveFileExW(widePath(realFrom).c_str(), widePath(realTo).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : lastErrno();
}

int os::renameWithoutReplacing(const std::string& from, const std::string& to) {
  return renameWithoutReplacingAsNamed(resolvePath(from), to);
}

int os::renameWithoutReplacingAsNamed(const std::string& realFrom, const std::string& realTo) {
  // Without MOVEFILE_REPLACE_EXISTING an existing name fails the move, and
  // without MOVEFILE_COPY_ALLOWED another volume does (EXDEV).
  return ::MoveFileExW(widePath(realFrom).c_str(), widePath(realTo).c_str(), MOVEFILE_WRITE_THROUGH) ? 0
                                                                                                      : lastErrno();
}

int os::removeFile(const std::string& path) {
  std::string real = resolvePath(path);
  std::wstring wide = widePath(real);
  if (::DeleteFileW(wide.c_str())) return 0;
  DWORD error = ::GetLastError();
  // The read-only mark guards a file's contents, not its name, as the write
  // permission does on POSIX: the file goes all the same.
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (::DeleteFileW(wide.c_str())) return 0;
    error = ::GetLastError();
    ::SetFileAttributesW(wide.c_str(), attributes);
  }
  return pathErrno(error, real);
}

int os::makeFolder(const std::string& path) {
  std::string real = resolveFolderOf(path);
  // The folder's permissions come from its parent's, as Windows gives them.
  if (::CreateDirectoryW(widePath(real).c_str(), nullptr)) return 0;
  return pathErrno(::GetLastError(), real);
}

// The program makes no symbolic links on Windows (making one needs a
// privilege there), and reads none.
int os::readLinkText(const std::string&, std::string&) {
  return EINVAL;
}

int os::makeLink(const std::string&, const std::string&, const FileOwner&) {
  return EPERM;
}

std::string physicalFolderOf(const std::string& path) {
  // The system gives the final path of an open handle with links resolved, so the folder is opened
  // first. An empty result means that it could not be opened or named.
  HANDLE handle = openForQuery(folderOf(path), true);
  if (handle == INVALID_HANDLE_VALUE) return "";
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  ::CloseHandle(handle);
  // A length that reaches the buffer's size is the size needed, not a stored path, so it counts as
  // a failure like 0.
  if (length == 0 || length >= MAX_PATH * 4) return "";
  std::string result = narrowName(buffer, static_cast<int>(length));
  if (result.rfind("\\\\?\\", 0) == 0) result.erase(0, 4);
  return result;
}

int os::listFolder(const std::string& path, std::vector<FolderEntry>& entries, bool* brokenOff,
                   FaultCheck readDir) {
  if (brokenOff) *brokenOff = false;
  std::string real = resolvePath(path);
  entries.clear();
  PathKind kind = PathKind::Missing;
  if (int error = kindOfPath(real, kind)) return error;
  if (kind == PathKind::Missing) return missingPathError(real + "/.");
  if (kind != PathKind::Folder) return ENOTDIR;
  // The plan is asked before the first entry is read, as before each later
  // one, so that it counts the reads of a folder as on POSIX.
  if (int error = readDir(FileOp::ReadDir, real)) {
    if (brokenOff) *brokenOff = true;
    return error;
  }
  WIN32_FIND_DATAW found;
  std::wstring pattern = widePath(real) + L"\\*";
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return 0;  // not even "." (a drive's root)
    return lastErrno();
  }
  int error = 0;
  do {
    if (std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0) continue;
    FolderEntry item;
    item.name = narrowName(found.cFileName);
    item.kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
    item.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    item.modified = unixSeconds(found.ftLastWriteTime);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A link: what it leads to, as on POSIX.
      std::string linked = real + "/" + item.name;
      HANDLE handle = openForQuery(linked, true);
      BY_HANDLE_FILE_INFORMATION info;
      if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) {
        item.kind = PathKind::Other;
      } else {
        item.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
        item.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        item.modified = unixSeconds(info.ftLastWriteTime);
      }
      if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    entries.push_back(std::move(item));
  } while (nextFound(search, real, found, error, readDir));
  ::FindClose(search);
  if (error != 0 && brokenOff) *brokenOff = true;
  return error;
}

bool isSymbolicLink(const std::string& path) {
  DWORD attributes = attributesOf(resolvePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string followLinks(const std::string& path) {
  std::string real = resolvePath(path);
  DWORD attributes = attributesOf(real);
  // Only the last component decides: a path that passes through linked folders but does not end in
  // a link comes back unchanged, as does a missing one.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return real;
  HANDLE handle = openForQuery(real, true);
  if (handle == INVALID_HANDLE_VALUE) return real;  // a dangling link is replaced like a file
  wchar_t buffer[MAX_PATH * 4];
  DWORD length = ::GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  ::CloseHandle(handle);
  // Falls back to the link's own path, where physicalFolderOf returns an empty string.
  if (length == 0 || length >= MAX_PATH * 4) return real;
  std::string result = narrowName(buffer, static_cast<int>(length));
  if (result.rfind("\\\\?\\", 0) == 0) result.erase(0, 4);
  return result;
}

int placeReplacement(FileHandle& file, const std::string& target) {
  unsigned mode = 0;
  // Only a read-only target passes its mark on. A target that is missing or writable leaves the
  // new file's mode alone, and a failure to set the mark is not reported.
  if (permissionBits(target, mode) == 0 && (mode & 0222) == 0) (void)setPermissionBits(file, mode);
  // The order matters: the contents are flushed before the new name can point to them, and the
  // file is closed before it is renamed. Each step runs only if the earlier ones worked.
  int error = syncFile(file);
  if (error == 0) error = closeFile(file);
  if (error == 0) error = renamePath(file.path, target);
  // error keeps the first failure, whatever happens while the unfinished file is discarded.
  if (error != 0) discardReplacement(file);
  return error;
}

namespace {

// The regular files of `folder` (links left alone) whose name `ownerOf`
// gives the number of a process that has ended.
std::vector<std::string> leftByEndedRuns(const std::string& folder,
                                         const std::function<long(const std::string&)>& ownerOf, int& error,
                                         os::FaultCheck readDir) {
  std::vector<std::string> names;
  if ((error = readDir(FileOp::ReadDir, folder)) != 0) return names;
  WIN32_FIND_DATAW found;
  std::wstring pattern = widePath(folder) + L"\\*";
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    std::string name = narrowName(found.cFileName);
    if (leftByEndedProcess(ownerOf(name))) names.push_back(name);
  } while (nextFound(search, folder, found, error, readDir));
  ::FindClose(search);
  // A folder not read to its end: nothing of it is taken for the whole.
  if (error != 0) names.clear();
  return names;
}

}  // namespace

void os::removeAbandonedCopies(const std::string& target, const std::string& suffix, FaultCheck readDir) {
  std::string folder = folderOf(target);
  std::size_t slash = target.find_last_of("/\\");
  const std::string stem = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  auto owner = [&stem, &suffix](const std::string& name) { return copyOwner(name, stem, suffix); };
  int readError = 0;  // best effort: a folder not read to its end is left as it is
  for (const std::string& name : leftByEndedRuns(folder, owner, readError, readDir))
    (void)platform::removeFile(folder + "/" + name);
}

unsigned os::removeAbandonedReplacements(const std::string& folder, int& readError, FaultCheck readDir) {
  readError = 0;
  std::string real = resolvePath(folder);
  unsigned removed = 0;
  for (const std::string& name : leftByEndedRuns(real, replacementOwner, readError, readDir))
    removed += platform::removeFile(real + "/" + name) == 0;
  return removed;
}

int os::lockFile(const std::string& path, FileHandle& out, FaultCheck beforeLocking) {
  std::string real = resolvePath(path);
  std::wstring wide = widePath(real);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return EISDIR;
  for (int tries = 0; tries < 100; ++tries) {
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
      // A lock file that may not be written is locked read-only.
      int refusal = EACCES;
      handle = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
      if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) return refusal;
    }
    if (handle == INVALID_HANDLE_VALUE) return pathErrno(::GetLastError(), real);
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      return EISDIR;
    }
    int fd = descriptorOf(handle);
    if (fd < 0) return EMFILE;
    FileHandle lock(fd);
    lock.path = real;
    if (int fault = beforeLocking(FileOp::Lock, real)) return fault;
    // One byte far past any contents: the lock keeps no reader out.
    OVERLAPPED place = at(std::uint64_t{1} << 62);
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
      DWORD error = ::GetLastError();
      return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errnoOf(error);
    }
    // The run that held the lock may have removed the file meanwhile.
    Identity opened, named;
    if (identityOf(handle, opened) == 0 && identityOfPath(real, false, named) == 0 && opened == named) {
      out = std::move(lock);
      return 0;
    }
  }
  return EWOULDBLOCK;
}

// Windows keeps the lock file alone: a folder opened for a lock would keep
// the folder from being renamed or removed by anyone meanwhile.
int os::lockFolder(const std::string&, FileHandle&, FaultCheck) { return EOPNOTSUPP; }

void removeLockFile(FileHandle& lock) {
  // The name is deleted while the lock is still held. If the file were closed first, another run
  // could lock it and then lose its name to this delete. A run that already has the old file open
  // finds out by the identity check in lockFile.
  if (!lock.isOpen()) return;
  ::DeleteFileW(widePath(lock.path).c_str());
  ::_close(lock.fd);
  lock.fd = -1;
}

std::string holdableFileName(std::string name) {
  for (char& c : name) {
    // The cast keeps the bytes of UTF-8 characters above 0x20 where char is signed. strchr would
    // also match a zero byte, but the first test has already caught it.
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("/\\<>:\"|?*", c)) c = '_';
  }
  // CON.rom is the console, not a file, whatever follows the dot.
  std::string device = upperCaseAscii(name.substr(0, name.find('.')));
  while (!device.empty() && device.back() == ' ') device.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  bool isDevice = false;
  for (const char* known : kDevices) isDevice = isDevice || device == known;
  // COM1 and LPT9 match here; COM10 has five characters and stays an ordinary name.
  if (device.size() == 4 && (device.compare(0, 3, "COM") == 0 || device.compare(0, 3, "LPT") == 0) &&
      device[3] >= '0' && device[3] <= '9')
    isDevice = true;
  // The underscore goes before the first dot, so the ending is kept: con.rom becomes con_.rom, and
  // COM1 becomes COM1_.
  if (isDevice) name.insert(name.find('.') == std::string::npos ? name.size() : name.find('.'), "_");
  return name;
}

namespace {

// True under Wine: its short names are made up from a hash of the long name
// by Wine itself, not kept by the volume (a Linux file system has none), so
// the alias rule stands in for them as on POSIX.
bool shortNamesAreInvented() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::string volumeShortName(const std::string& folder, const std::string& name) {
  static const bool invented = shortNamesAreInvented();
  if (invented) return "";
  std::wstring path = widePath(resolvePath(folder) + "/" + name);
  wchar_t buffer[MAX_PATH];
  DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::wstring shortPath(buffer, length);
  std::size_t slash = shortPath.find_last_of(L"\\/");
  return narrowName(shortPath.c_str() + (slash == std::wstring::npos ? 0 : slash + 1));
}

std::string errorText(int error) {
  // openFile returns ENXIO for anything that is not a disk file, which the C library's own text
  // would not make clear.
  if (error == ENXIO) return "Not a regular file (a FIFO, device or socket)";
  return std::strerror(error);
}

void os::endRunAbruptly() { ::TerminateProcess(::GetCurrentProcess(), 137); std::_Exit(137); }

}  // namespace kartuvo::platform

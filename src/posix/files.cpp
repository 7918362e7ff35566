#include "files.h"
#include "system_files.h"
#include "scratch_names.h"
#include "ascii.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kartuvo::platform {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

PathKind kindOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return PathKind::File;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return PathKind::Other;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = other.fd;
    path = std::move(other.path);
    other.fd = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd >= 0) ::close(fd);
}

namespace {

// Reads the next entry of `dir` (a listing of `folder`): nullptr at the end
// of the folder with `error` 0, or on a failed read with its errno, so that
// a broken read is never taken for the end of the folder. `readDir` (when
// given) is asked before each read.
dirent* nextEntry(DIR* dir, const std::string& folder, int& error, os::FaultCheck readDir) {
  if (readDir && (error = readDir(FileOp::ReadDir, folder)) != 0) return nullptr;
  errno = 0;
  dirent* entry = ::readdir(dir);
  error = entry ? 0 : errno;
  return entry;
}

// resolvePath, with the error of a folder that could not be read to its
// end while a name was looked up in it (the result is then the name as far
// as it was resolved, which must not be used to create a file).
int resolveChecked(const std::string& path, std::string& resolved, os::FaultCheck readDir) {
  resolved.clear();
  if (path.empty() || exists(path)) {
    resolved = path;
    return 0;
  }
  std::size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string candidate = resolved.empty() || resolved.back() == '/' ? resolved + part : resolved + "/" + part;
    if (!part.empty() && part != "." && part != ".." && !exists(candidate)) {
      std::string folder = resolved.empty() ? "." : resolved;
      std::string match;
      int matches = 0;
      if (DIR* dir = ::opendir(folder.c_str())) {
        int error = 0;
        while (dirent* entry = nextEntry(dir, folder, error, readDir)) {
          if (equalIgnoringCase(entry->d_name, part)) {
            match = entry->d_name;
            ++matches;
          }
        }
        ::closedir(dir);
        if (error != 0) {
          resolved = path;
          return error;
        }
      }
      if (matches == 1) {
        candidate = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
      }
    }
    resolved = candidate;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return 0;
}

}  // namespace

// A folder that cannot be read while a name is looked up leaves the name as
// written; the operations that could make a second file beside the one
// meant (openFile) or judge a file missing (pathKind) ask resolveChecked.
std::string resolvePath(const std::string& path) {
  std::string resolved;
  (void)resolveChecked(path, resolved, nullptr);
  return resolved;
}

std::string resolveFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : resolvePath(path.substr(0, slash)) + path.substr(slash);
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// True when `pid` names no running process: the scratch file it wrote was
// left by a run that ended without taking it away (a kill). Our own number,
// a live process and one of another user that we may not signal are not.
bool leftByEndedProcess(long pid) {
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The system's open(2), retried when a signal cuts it short.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  for (;;) {
    int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// Opens `path`, creating it when it is missing and `create` is set; `created`
// tells whether this opening made the file.
int openOrCreate(const std::string& path, int flags, bool create, bool exclusive, bool& created) {
  created = false;
  if (!create) return openRetrying(path, flags);
  if (exclusive) {
    // Never through a link planted under the name.
    int fd = openRetrying(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    created = fd >= 0;
    return fd;
  }
  int fd = openRetrying(path, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = openRetrying(path, flags | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    created = true;
    return fd;
  }
  if (errno != EEXIST) return fd;
  // There meanwhile, or a link that leads nowhere yet: the link's target is
  // created as opening through it always did.
  fd = openRetrying(path, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = openRetrying(path, flags | O_CREAT, 0666);
  created = fd >= 0;
  return fd;
}

// The open(2) flags of a request, without blocking: a FIFO would wait for a
// writer or a reader, a device for whatever it waits for. What opens is
// checked to be a regular file before anything is read or written.
int openFlags(const OpenRequest& request) {
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (request.access) {
    case Access::ReadOnly: flags |= O_RDONLY; break;
    case Access::WriteOnly: flags |= O_WRONLY; break;
    case Access::ReadWrite: flags |= O_RDWR; break;
  }
  if (request.append) flags |= O_APPEND;
  if (request.noLink) flags |= O_NOFOLLOW;
  return flags;
}

// What an opening opened is a file the request may use; the error of the
// opening otherwise.
int acceptOpened(FileHandle& opened, const std::string& real, const OpenRequest& request, bool created,
                 os::FaultCheck inside) {
  struct stat st;
  if (int fault = inside(FileOp::Fstat, real)) return fault;
  if (::fstat(opened.fd, &st) != 0) return errno;
  // A folder opens read-only without complaint; the program wants a file.
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // A FIFO, a device or a socket in a file's place is no file either.
  if (!S_ISREG(st.st_mode)) return ENXIO;
  // A file without any write permission bit carries the read-only mark:
  // it is not written, whoever runs the program (root included). One this
  // opening just made is the caller's own new file.
  if (request.access != Access::ReadOnly && !created && (st.st_mode & 0222) == 0) return EACCES;
  // O_NONBLOCK stays set: on a regular file it changes no read or write.
  // A file made here belongs with its folder: one that a run under sudo
  // makes in the user's catalogue (the log, a first listing) is the user's,
  // so that the user's own runs may write it later. A replacement then
  // takes the owner of the file it replaces. One made through a link that
  // led nowhere stays the process's: the link's folder says nothing about
  // the place it leads to. So only the very file under the name itself.
  struct stat named;
  if (created && ::lstat(real.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
    opened.path = real;
    platform::giveOwner(opened, ownerOf(folderOf(real)));
  }
  // Emptied only once it is known to be a file that may be written.
  if (request.truncate && st.st_size != 0 && ::ftruncate(opened.fd, 0) != 0) return errno;
  return 0;
}

}  // namespace

int os::openFile(const std::string& path, const OpenRequest& request, FileHandle& out, FaultCheck inside) {
  // A file that is there under the name as written opens without a look at
  // its folder first; only a name that is not is looked up without regard to
  // letter case, as DOS names are. A creation looks first, so that it never
  // makes a second file beside one that differs in letter case.
  std::string real = path;
  if (request.create) {
    if (int error = resolveChecked(path, real, inside)) return error;
  }
  const int flags = openFlags(request);
  bool created = false;
  int fd = openOrCreate(real, flags, request.create, request.exclusive, created);
  if (fd < 0 && errno == ENOENT && !request.create) {
    std::string resolved;
    if (int error = resolveChecked(path, resolved, inside)) return error;
    if (resolved != path) {
      real = resolved;
      fd = openOrCreate(real, flags, false, false, created);
    } else {
      errno = ENOENT;
    }
  }
  // A FIFO without a reader refuses a writer with ENXIO already.
  if (fd < 0) return errno;
  FileHandle opened(fd);
  // A file this opening made goes again when the opening fails after all
  // (a scratch file must not outlive the step that made it).
  struct Made {
    const std::string& path;
    bool& keep;
    ~Made() {
      if (!keep) ::unlink(path.c_str());
    }
  };
  bool keep = !created;
  Made made{real, keep};
  if (int error = acceptOpened(opened, real, request, created, inside)) return error;
  keep = true;
  out = std::move(opened);
  out.path = real;
  return 0;
}

int os::closeFile(FileHandle& file) {
  if (file.fd < 0) return 0;
  int result = ::close(file.fd);
  file.fd = -1;
  return result == 0 ? 0 : errno;
}

int os::readAt(const FileHandle& file, std::uint64_t offset, void* buffer, std::size_t size,
           std::size_t& got) {
  got = 0;
  char* out = static_cast<char*>(buffer);
  while (got < size) {
    ssize_t n = ::pread(file.fd, out + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

namespace {

// Writes all `size` bytes, at `offset` or (offset < 0) at the file's end as
// O_APPEND places them; a write that takes nothing is a full disk.
int writeAllBytes(const FileHandle& file, std::int64_t offset, const void* buffer, std::size_t size) {
  const char* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = offset < 0 ? ::write(file.fd, in + done, size - done)
                           : ::pwrite(file.fd, in + done, size - done, static_cast<off_t>(offset) + done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int os::writeAt(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size) {
  return writeAllBytes(file, static_cast<std::int64_t>(offset), buffer, size);
}

int os::appendBytes(const FileHandle& file, const void* buffer, std::size_t size) {
  return writeAllBytes(file, -1, buffer, size);
}

int os::fileLength(const FileHandle& file, std::uint64_t& length) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return errno;
  length = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int os::truncateFile(const FileHandle& file, std::uint64_t length) {
  return ::ftruncate(file.fd, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int os::syncFile(const FileHandle& file) {
  return ::fsync(file.fd) == 0 ? 0 : errno;
}

int os::syncFileData(const FileHandle& file) {
#if defined(__APPLE__)
  return ::fsync(file.fd) == 0 ? 0 : errno;
#else
  return ::fdatasync(file.fd) == 0 ? 0 : errno;
#endif
}

int os::pathKind(const std::string& path, PathKind& kind, FaultCheck readDir) {
  std::string real;
  if (int error = resolveChecked(path, real, readDir)) return error;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      kind = PathKind::Missing;
      return 0;
    }
    return errno;
  }
  kind = kindOf(st);
  return 0;
}

int os::fileIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  struct stat st;
  if (::stat(resolvePath(path).c_str(), &st) != 0) return errno;
  device = static_cast<std::uint64_t>(st.st_dev);
  inode = static_cast<std::uint64_t>(st.st_ino);
  return 0;
}

int os::stillNamesFile(const FileHandle& file, const std::string& path, bool& same) {
  same = false;
  std::string real = resolvePath(path);
  struct stat open, named;
  if (::fstat(file.fd, &open) != 0) return errno;
  if (::lstat(real.c_str(), &named) != 0) {
    if (errno == ENOENT) return 0;
    return errno;
  }
  same = open.st_dev == named.st_dev && open.st_ino == named.st_ino;
  return 0;
}

int os::permissionBits(const std::string& path, unsigned& mode) {
  std::string real = resolvePath(path);
  struct stat st;
  if (::stat(real.c_str(), &st) != 0) return errno;
  mode = static_cast<unsigned>(st.st_mode & 07777);
  return 0;
}

namespace {

EntryStatus statusOf(const struct stat& st) {
  EntryStatus status;
  status.link = S_ISLNK(st.st_mode);
  status.kind = status.link ? PathKind::Other : kindOf(st);
  status.device = static_cast<std::uint64_t>(st.st_dev);
  status.inode = static_cast<std::uint64_t>(st.st_ino);
  status.owner = FileOwner{static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid), true};
  status.permissions = static_cast<unsigned>(st.st_mode & 07777);
  return status;
}

}  // namespace

int os::entryStatus(const std::string& path, EntryStatus& status) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno;
    status = EntryStatus{};
    return 0;
  }
  status = statusOf(st);
  return 0;
}

int os::openFileStatus(const FileHandle& file, EntryStatus& status) {
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return errno;
  status = statusOf(st);
  return 0;
}

int os::copyFileTimes(const FileHandle& from, const FileHandle& to) {
  struct stat st;
  if (::fstat(from.fd, &st) != 0) return errno;
#if defined(__APPLE__)
  struct timespec times[2] = {st.st_atimespec, st.st_mtimespec};
#else
  struct timespec times[2] = {st.st_atim, st.st_mtim};
#endif
  return ::futimens(to.fd, times) == 0 ? 0 : errno;
}

FileOwner ownerOf(const std::string& path) {
  FileOwner owner;
  struct stat st;
  if (::stat(resolvePath(path).c_str(), &st) != 0) return owner;
  owner.user = static_cast<std::uint32_t>(st.st_uid);
  owner.group = static_cast<std::uint32_t>(st.st_gid);
  owner.known = true;
  return owner;
}

void os::giveOwner(const FileHandle& file, const FileOwner& owner, FaultCheck chown) {
  if (!owner.known || file.fd < 0) return;
  struct stat st;
  if (::fstat(file.fd, &st) == 0 && st.st_uid == owner.user && st.st_gid == owner.group) return;
  int fault = chown(FileOp::Chown, file.path);
  if (fault == 0 && ::fchown(file.fd, static_cast<uid_t>(owner.user), static_cast<gid_t>(owner.group)) == 0)
    return;
  if (fault != 0 ? fault != EPERM : errno != EPERM) return;
  // Not allowed to give the file away: the group alone, where it is ours.
  ::fchown(file.fd, static_cast<uid_t>(-1), static_cast<gid_t>(owner.group));
}

int os::setPermissionBits(const std::string& path, unsigned mode) {
  std::string real = resolvePath(path);
  return ::chmod(real.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int os::setPermissionBits(const FileHandle& file, unsigned mode) {
  return ::fchmod(file.fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int os::giveOwnerWrite(const std::string& path, unsigned permissions) {
  return os::setPermissionBits(path, permissions | 0200);
}

int os::renamePath(const std::string& from, const std::string& to) {
  std::string realFrom = resolvePath(from);
  std::string realTo = resolvePath(to);
  return ::rename(realFrom.c_str(), realTo.c_str()) == 0 ? 0 : errno;
}

int os::renameWithoutReplacing(const std::string& from, const std::string& to) {
  std::string realFrom = resolvePath(from);
  std::string realTo = resolveFolderOf(to);
  return renameWithoutReplacingAsNamed(realFrom, realTo);
}

int os::renameWithoutReplacingAsNamed(const std::string& realFrom, const std::string& realTo) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, realFrom.c_str(), AT_FDCWD, realTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#elif defined(__APPLE__) && defined(RENAME_EXCL)
  if (::renamex_np(realFrom.c_str(), realTo.c_str(), RENAME_EXCL) == 0) return 0;
  if (errno != ENOTSUP && errno != EINVAL) return errno;
#endif
  // link(2) fails on an existing name, so the new name is claimed atomically.
  if (::link(realFrom.c_str(), realTo.c_str()) == 0) {
    if (::unlink(realFrom.c_str()) == 0) return 0;
    int error = errno;
    ::unlink(realTo.c_str());
    return error;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // No hard links either (FAT): an exclusive creation claims the name, and
  // the rename then replaces only that empty claim.
  int claim = ::open(realTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (claim < 0) return errno;
  ::close(claim);
  if (::rename(realFrom.c_str(), realTo.c_str()) == 0) return 0;
  int error = errno;
  ::unlink(realTo.c_str());
  return error;
}

int os::removeFile(const std::string& path) {
  std::string real = resolvePath(path);
  return ::unlink(real.c_str()) == 0 ? 0 : errno;
}

int os::makeFolder(const std::string& path) {
  return ::mkdir(resolveFolderOf(path).c_str(), 0777) == 0 ? 0 : errno;
}

int os::readLinkText(const std::string& path, std::string& text) {
  std::string real = resolvePath(path);
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(real.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

int os::makeLink(const std::string& text, const std::string& path, const FileOwner& owner) {
  if (::symlink(text.c_str(), path.c_str()) != 0) return errno;
  if (owner.known && ::lchown(path.c_str(), static_cast<uid_t>(owner.user), static_cast<gid_t>(owner.group)) != 0)
    ::lchown(path.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(owner.group));
  return 0;
}

std::string physicalFolderOf(const std::string& path) {
  char* real = ::realpath(folderOf(path).c_str(), nullptr);
  if (!real) return "";
  std::string result = real;
  std::free(real);
  return result;
}

int os::listFolder(const std::string& path, std::vector<FolderEntry>& entries, bool* brokenOff,
                   FaultCheck readDir) {
  if (brokenOff) *brokenOff = false;
  std::string real = resolvePath(path);
  entries.clear();
  DIR* dir = ::opendir(real.c_str());
  if (!dir) return errno;
  int error = 0;
  while (dirent* entry = nextEntry(dir, real, error, readDir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry item;
    item.name = name;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0) {
      item.kind = kindOf(st);
      item.size = static_cast<std::uint64_t>(st.st_size);
      item.modified = static_cast<std::int64_t>(st.st_mtime);
      item.permissions = static_cast<unsigned>(st.st_mode & 07777);
    }
    if (entry->d_type == DT_LNK) {
      item.link = true;
    } else if (entry->d_type == DT_UNKNOWN) {
      struct stat own;
      item.link = ::fstatat(::dirfd(dir), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    }
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  if (error != 0 && brokenOff) *brokenOff = true;
  return error;
}

bool isSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(resolvePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string followLinks(const std::string& path) {
  std::string real = resolvePath(path);
  struct stat st;
  if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return real;
  char* target = ::realpath(real.c_str(), nullptr);
  if (!target) return real;  // a dangling link is replaced like a file
  std::string result = target;
  std::free(target);
  return result;
}

int placeReplacement(FileHandle& file, const std::string& target) {
  // A link in the target's place is replaced by a new file, which keeps
  // the owner its folder gave it and takes nothing from where the link led.
  if (!isSymbolicLink(target)) {
    // Before the permission bits: a change of owner may clear set-id bits.
    giveOwner(file, ownerOf(target));
    unsigned mode = 0;
    if (permissionBits(target, mode) == 0) (void)setPermissionBits(file, mode);
  }
  int error = syncFile(file);
  if (error == 0) error = closeFile(file);
  if (error == 0) error = renamePath(file.path, target);
  if (error != 0) discardReplacement(file);
  return error;
}

void os::removeAbandonedCopies(const std::string& target, const std::string& suffix, FaultCheck readDir) {
  std::string folder = folderOf(target);
  std::size_t slash = target.rfind('/');
  std::string stem = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
  std::vector<FolderEntry> entries;
  // Best effort: a folder not read to its end is left as it is.
  if (os::listFolder(folder, entries, nullptr, readDir) != 0) return;
  for (const FolderEntry& entry : entries) {
    const std::string& name = entry.name;
    if (entry.kind != PathKind::File || !leftByEndedProcess(copyOwner(name, stem, suffix))) continue;
    struct stat st;
    if (::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)platform::removeFile(folder + "/" + name);
  }
}

unsigned os::removeAbandonedReplacements(const std::string& folder, int& readError, FaultCheck readDir) {
  readError = 0;
  std::string real = resolvePath(folder);
  DIR* dir = ::opendir(real.c_str());
  if (!dir) return 0;
  std::vector<std::string> abandoned;
  while (dirent* entry = nextEntry(dir, real, readError, readDir)) {
    if (!leftByEndedProcess(replacementOwner(entry->d_name))) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      abandoned.push_back(entry->d_name);
  }
  ::closedir(dir);
  if (readError != 0) return 0;
  unsigned removed = 0;
  for (const std::string& name : abandoned) removed += platform::removeFile(real + "/" + name) == 0;
  return removed;
}

int os::lockFile(const std::string& path, FileHandle& out, FaultCheck beforeLocking) {
  std::string real = resolvePath(path);
  // O_NONBLOCK: a FIFO under the name must not hold the run at the opening.
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int tries = 0; tries < 100; ++tries) {
    int fd = ::open(real.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      int refusal = errno;
      fd = ::open(real.c_str(), O_RDONLY | kFlags);
      if (fd < 0 && errno == ENOENT) return refusal;
    }
    if (fd < 0) return errno == ELOOP ? EISDIR : errno;
    FileHandle lock(fd);
    lock.path = real;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) return errno;
    if (!S_ISREG(opened.st_mode)) return EISDIR;
    if (int fault = beforeLocking(FileOp::Lock, real)) return fault;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EAGAIN ? EWOULDBLOCK : errno;
    struct stat named;
    if (::lstat(real.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      out = std::move(lock);
      return 0;
    }
  }
  return EWOULDBLOCK;
}

int os::lockFolder(const std::string& path, FileHandle& out, FaultCheck beforeLocking) {
  std::string real = resolvePath(path);
  int fd = openRetrying(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  FileHandle lock(fd);
  lock.path = real;
  if (int fault = beforeLocking(FileOp::Lock, real)) return fault;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EAGAIN ? EWOULDBLOCK : errno;
  out = std::move(lock);
  return 0;
}

void removeLockFile(FileHandle& lock) {
  if (!lock.isOpen()) return;
  ::unlink(lock.path.c_str());
  ::close(lock.fd);
  lock.fd = -1;
}

std::string holdableFileName(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/') c = '_';
  }
  return name;
}

std::string volumeShortName(const std::string&, const std::string&) { return ""; }

std::string errorText(int error) {
  // What openFile reports for a FIFO, device or socket where a file should
  // be (the system's own text would say "No such device or address").
  if (error == ENXIO) return "Not a regular file (a FIFO, device or socket)";
  return std::strerror(error);
}

void os::endRunAbruptly() {
  ::raise(SIGKILL);
  std::_Exit(128 + SIGKILL);
}

}  // namespace kartuvo::platform

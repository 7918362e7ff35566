// The file layer: every file-system call of the program goes through here, so
// the rest of the program never touches the operating system, and a test can
// make a chosen operation fail the way a full disk or a broken drive would
// (fault_plan.h).
//
// Functions return 0 on success or the errno of the failure; they never print
// and never end the run. Paths are relative to the current directory and are
// first tried exactly as written; when that name is missing, an entry of the
// same folder that matches it ignoring ASCII case is used instead (a tree
// copied from a FAT disk holds SYSTEM/MSX.DAT).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kartuvo::platform {

// An open file descriptor that is closed when it goes out of scope.
struct FileHandle {
  int fd = -1;
  std::string path;  // as resolved on disk, for fault rules and messages
  FileHandle() = default;
  explicit FileHandle(int f) : fd(f) {}
  FileHandle(FileHandle&& other) noexcept : fd(other.fd), path(std::move(other.path)) {
    other.fd = -1;
  }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  bool isOpen() const { return fd >= 0; }
};

enum class Access { ReadOnly, WriteOnly, ReadWrite };

struct OpenRequest {
  Access access = Access::ReadOnly;
  bool create = false;     // create the file when it is missing
  bool truncate = false;   // empty an existing file
  bool exclusive = false;  // fail when the file exists already, a symbolic link included
  bool append = false;     // every write goes to the end of the file (appendBytes)
  bool noLink = false;     // refuse a symbolic link (a reparse point) under the name: ELOOP
};

[[nodiscard]] int openFile(const std::string& path, const OpenRequest& request, FileHandle& out);
// Closes now and reports the error of close(2), which may be a delayed write error.
[[nodiscard]] int closeFile(FileHandle& file);

// Reads up to `size` bytes at byte offset `offset`; `got` is what the file held.
[[nodiscard]] int readAt(const FileHandle& file, std::uint64_t offset, void* buffer, std::size_t size,
           std::size_t& got);
// Writes all `size` bytes at `offset`; a short write is reported as ENOSPC.
[[nodiscard]] int writeAt(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size);
// Writes all `size` bytes at the end of a file opened with `append`, in one
// write where the system allows it.
[[nodiscard]] int appendBytes(const FileHandle& file, const void* buffer, std::size_t size);
[[nodiscard]] int fileLength(const FileHandle& file, std::uint64_t& length);
[[nodiscard]] int truncateFile(const FileHandle& file, std::uint64_t length);
[[nodiscard]] int syncFile(const FileHandle& file);
// Flushes the file's data (and the length that reaches it) to the disk, not
// its times: fdatasync(2). The fault plan treats it as a Sync.
[[nodiscard]] int syncFileData(const FileHandle& file);

enum class PathKind { Missing, File, Folder, Other };
// Follows symbolic links. A missing path is no error: kind is Missing.
[[nodiscard]] int pathKind(const std::string& path, PathKind& kind);
// Identity of an existing file (device and inode), for "already open" checks.
[[nodiscard]] int fileIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);
// Sets `same` when `path` (not followed if it is a link) is still the file
// open in `file`, so that a file is renamed only while its name holds it.
[[nodiscard]] int stillNamesFile(const FileHandle& file, const std::string& path, bool& same);
[[nodiscard]] int permissionBits(const std::string& path, unsigned& mode);

// The user and group that own a file.
struct FileOwner {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
  bool known = false;  // false: there was no such file
};
// The owner of an existing file (following links); `known` false otherwise.
FileOwner ownerOf(const std::string& path);
// Gives the new file `file` the owner and group of the one it takes the
// place of, as far as the process may: root gives it both; another process
// cannot give files away (EPERM) but keeps the group when it is one of its
// own. Whatever the system refuses is left as it is: the file stays the
// caller's, which is no failure.
void giveOwner(const FileHandle& file, const FileOwner& owner);
// What a name holds, the entry itself: a symbolic link is not followed.
struct EntryStatus {
  PathKind kind = PathKind::Missing;  // a symbolic link is Other, with `link` set
  bool link = false;
  std::uint64_t device = 0, inode = 0;  // the identity of the entry
  FileOwner owner;
  unsigned permissions = 0;  // the permission bits (Windows: 0444 read-only, 0666)
};
// The entry `path` names exactly as written (lstat(2)); a missing one is no
// error: kind is Missing.
[[nodiscard]] int entryStatus(const std::string& path, EntryStatus& status);
// The same for the file open in `file` (fstat(2)).
[[nodiscard]] int openFileStatus(const FileHandle& file, EntryStatus& status);
// Gives `to` the access and modification times of `from` (a moved copy
// keeps its original's times). The fault plan treats it as a Chmod.
[[nodiscard]] int copyFileTimes(const FileHandle& from, const FileHandle& to);
[[nodiscard]] int setPermissionBits(const std::string& path, unsigned mode);
// The same for a file the run has open (its own new files): the very file,
// whatever its name leads to by now.
[[nodiscard]] int setPermissionBits(const FileHandle& file, unsigned mode);

// Gives the file `path`, whose permission bits are `permissions`, its
// owner's write permission back (attrib -r): on POSIX the owner's write bit
// is added; on Windows, where a file has no bits, its read-only and hidden
// marks go (a link is left as it is). The fault plan treats it as a Chmod.
[[nodiscard]] int giveOwnerWrite(const std::string& path, unsigned permissions);

[[nodiscard]] int renamePath(const std::string& from, const std::string& to);
// Like renamePath, but never over an existing entry: EEXIST when `to` is
// taken. The new name is used exactly as written, only its folder is looked
// up ignoring case. Where the file system has no such rename, a hard link
// claims the name first; the fault plan treats it as a Rename.
[[nodiscard]] int renameWithoutReplacing(const std::string& from, const std::string& to);
// The same with both names taken exactly as they are, nothing looked up.
[[nodiscard]] int renameWithoutReplacingAsNamed(const std::string& realFrom, const std::string& realTo);
[[nodiscard]] int removeFile(const std::string& path);
// Makes the folder `path`, its permission bits those the umask leaves of
// rwxrwxrwx. Its folder is looked up ignoring case, the new name is written
// as given; EEXIST when anything has the name already.
[[nodiscard]] int makeFolder(const std::string& path);

// The text of the symbolic link `path` (not followed); EINVAL when it is
// no link.
[[nodiscard]] int readLinkText(const std::string& path, std::string& text);
// Makes a new symbolic link `path` holding `text`, never over an existing
// entry (EEXIST), with the user and group given where the process may set
// them. The fault plan treats it as a Rename onto `path`.
[[nodiscard]] int makeLink(const std::string& text, const std::string& path, const FileOwner& owner);
// The folder that holds `path`, as an absolute path with no symbolic link
// in it; empty when it cannot be found.
std::string physicalFolderOf(const std::string& path);

struct FolderEntry {
  std::string name;
  PathKind kind = PathKind::Other;  // after following symbolic links
  std::uint64_t size = 0;
  std::int64_t modified = 0;        // seconds since the epoch
  unsigned permissions = 0;         // the permission bits, after following links
  bool link = false;                // the entry itself is a symbolic link
};
// The entries of a folder, "." and ".." left out, in no particular order.
// A folder that cannot be opened gives the opening's error; one that fails
// while its entries are read gives that error with `brokenOff` set (when
// given): the entries read so far are not the whole folder.
[[nodiscard]] int listFolder(const std::string& path, std::vector<FolderEntry>& entries,
                             bool* brokenOff = nullptr);
// True when `path` itself (not followed) is a symbolic link or, on Windows,
// another reparse point.
bool isSymbolicLink(const std::string& path);

// The name that `path` stands for on disk: the path itself when it exists,
// otherwise each missing component replaced by its unique case-insensitive
// match where there is one. The result may name a missing file.
std::string resolvePath(const std::string& path);
// The same for the folder of `path` only: the last component stays exactly
// as written, so a new name that differs from an existing one only in case
// is another file (know/NAME.ROM is not know/Name.rom).
std::string resolveFolderOf(const std::string& path);
// The folder part of a path: "." for a bare name, "/" for one at the root.
std::string folderOf(const std::string& path);

// The file that replacing `path` must replace: resolvePath of it, and when
// that is a symbolic link, the file the link leads to, so that rewriting a
// linked file updates what it links to and keeps the link.
std::string followLinks(const std::string& path);

// A file that is replaced whole gets its new contents in a file beside it,
// which is renamed over it only when complete, so the old contents stay
// whole until then. The new file's name is the target's name + "." + the
// process id + "." + a counter + ".kartuvo-new", one that no other run
// uses; it is always created afresh (never an existing file, never through
// a symbolic link), another counter being tried while the name is taken.
// Opens the replacement of `target` for writing; `out.path` is its name.
[[nodiscard]] int openReplacement(const std::string& target, FileHandle& out);
// A scratch file made afresh under `path`, as every replacement is made:
// never an existing file nor through a symbolic link (EEXIST when the name
// is taken). The sort's working copy, which it reads back, is one.
[[nodiscard]] int createScratchFile(const std::string& path, Access access, FileHandle& out);
// Gives the replacement the target's owner and permission bits, flushes it to the
// disk, closes it and renames it over `target`; on a failure it is removed
// and the target stays as it was.
[[nodiscard]] int placeReplacement(FileHandle& file, const std::string& target);
// Closes and removes a replacement that is not to be placed.
void discardReplacement(FileHandle& file);
// Removes the replacements that runs which have ended left unfinished in
// `folder` (a kill gives a run no time to remove its own): the regular files
// named as openReplacement names them whose process id is no running
// process. For a run that holds the catalogue's lock, so that no other run
// is writing there. Returns how many it removed; a folder that cannot be
// read, or a file that cannot be removed, is left as it is; a folder that
// fails while its entries are read stops the sweep, and its error is given
// in `readError` (0 otherwise).
unsigned removeAbandonedReplacements(const std::string& folder, int& readError);
inline unsigned removeAbandonedReplacements(const std::string& folder) {
  int readError = 0;
  return removeAbandonedReplacements(folder, readError);
}
// "<target>.<pid><suffix>": a file beside `target` that only this run
// names (the sort's copy beside a linked database).
std::string copyNameOfThisRun(const std::string& target, const std::string& suffix);
// Removes, beside the file `target`, the copies "<its name>.<pid><suffix>"
// of processes that no longer run (a sort killed while writing its copy
// beside a linked database). Best effort, like the one above.
void removeAbandonedCopies(const std::string& target, const std::string& suffix);

// An exclusive lock (flock) on the file `path`, created when missing and
// never through a symbolic link, held for as long as `out` stays open.
// EWOULDBLOCK when another process holds it; EISDIR when something other
// than a regular file has the name. A file that the run holding the lock
// removed meanwhile is not taken for the lock: the name is opened afresh.
// A lock file that exists but may not be written is locked read-only; when
// the file is missing and may not be created, the creation's refusal is
// returned.
[[nodiscard]] int lockFile(const std::string& path, FileHandle& out);
// An exclusive lock (flock) on the folder `path` itself, held for as long as
// `out` stays open: it keeps other runs out where the lock file cannot be
// made. EWOULDBLOCK when another process holds it; ENOTDIR or ENOENT when
// there is no such folder; EOPNOTSUPP where the system has no such lock
// (Windows).
[[nodiscard]] int lockFolder(const std::string& path, FileHandle& out);
// Removes the lock file while the lock is still held, then lets the lock go,
// so that no run ever holds a lock on a file no longer under its name.
void removeLockFile(FileHandle& lock);

// One file name of a path (no folder in it), as one this system's names
// can hold: every byte they cannot hold becomes "_" (on POSIX the control
// bytes below 0x20 and "/"; on Windows also < > : " \ | ? and *), and on
// Windows a device's name such as CON or COM1 gets a "_" after it, so that
// the name never opens a device, another folder or a data stream.
std::string holdableFileName(std::string name);

// The short file name ("GAMENA~1.ROM") that the volume keeps for the file
// `name` of `folder`, or "" where it keeps none: FAT always has them, NTFS
// where 8.3 names are on; POSIX systems and Wine (which makes its own up)
// never.
std::string volumeShortName(const std::string& folder, const std::string& name);

// The operating system's own text for an errno; for ENXIO, which openFile
// gives for a FIFO, device or socket, a text that says so.
std::string errorText(int error);

}  // namespace kartuvo::platform

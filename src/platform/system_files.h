// Each system's own file functions: what src/posix or src/win32 does for
// the public operation of the same name in files.h. Only the front of the
// file layer (src/system/file_front.cpp) calls them, once the fault plan
// has had its say, so that no system consults the plan itself and a plan
// does the same on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "files.h"

namespace kartuvo::platform::os {

// The front's question to the plan, for an operation that a system makes in
// the middle of another (the lock of lockFile, the change of owner of
// giveOwner, each read of a folder's entries, the look at a file an opening
// has just opened): 0 to go on, or the errno to fail it with.
using FaultCheck = int (*)(FileOp op, const std::string& path);

// `inside` is asked for each read of a folder's entries while the name is
// looked up, and for the look at the file once it is open.
[[nodiscard]] int openFile(const std::string& path, const OpenRequest& request, FileHandle& out,
                           FaultCheck inside);
[[nodiscard]] int closeFile(FileHandle& file);
[[nodiscard]] int readAt(const FileHandle& file, std::uint64_t offset, void* buffer, std::size_t size,
                         std::size_t& got);
[[nodiscard]] int writeAt(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size);
[[nodiscard]] int appendBytes(const FileHandle& file, const void* buffer, std::size_t size);
[[nodiscard]] int fileLength(const FileHandle& file, std::uint64_t& length);
[[nodiscard]] int truncateFile(const FileHandle& file, std::uint64_t length);
[[nodiscard]] int syncFile(const FileHandle& file);
[[nodiscard]] int syncFileData(const FileHandle& file);
// `readDir` is asked for each read of a folder's entries while the name is
// looked up.
[[nodiscard]] int pathKind(const std::string& path, PathKind& kind, FaultCheck readDir);
[[nodiscard]] int fileIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode);
[[nodiscard]] int stillNamesFile(const FileHandle& file, const std::string& path, bool& same);
[[nodiscard]] int permissionBits(const std::string& path, unsigned& mode);
// `chown` is asked just before the owner would change.
void giveOwner(const FileHandle& file, const FileOwner& owner, FaultCheck chown);
[[nodiscard]] int entryStatus(const std::string& path, EntryStatus& status);
[[nodiscard]] int openFileStatus(const FileHandle& file, EntryStatus& status);
[[nodiscard]] int copyFileTimes(const FileHandle& from, const FileHandle& to);
[[nodiscard]] int setPermissionBits(const std::string& path, unsigned mode);
[[nodiscard]] int setPermissionBits(const FileHandle& file, unsigned mode);
[[nodiscard]] int giveOwnerWrite(const std::string& path, unsigned permissions);
[[nodiscard]] int renamePath(const std::string& from, const std::string& to);
[[nodiscard]] int renameWithoutReplacing(const std::string& from, const std::string& to);
[[nodiscard]] int renameWithoutReplacingAsNamed(const std::string& realFrom, const std::string& realTo);
[[nodiscard]] int removeFile(const std::string& path);
[[nodiscard]] int makeFolder(const std::string& path);
[[nodiscard]] int readLinkText(const std::string& path, std::string& text);
[[nodiscard]] int makeLink(const std::string& text, const std::string& path, const FileOwner& owner);
// `readDir` is asked before each read of the folder's entries (and the one
// that finds its end).
[[nodiscard]] int listFolder(const std::string& path, std::vector<FolderEntry>& entries, bool* brokenOff,
                             FaultCheck readDir);
unsigned removeAbandonedReplacements(const std::string& folder, int& readError, FaultCheck readDir);
void removeAbandonedCopies(const std::string& target, const std::string& suffix, FaultCheck readDir);
// `beforeLocking` is asked once the file (the folder) is open, just before
// it is locked.
[[nodiscard]] int lockFile(const std::string& path, FileHandle& out, FaultCheck beforeLocking);
[[nodiscard]] int lockFolder(const std::string& path, FileHandle& out, FaultCheck beforeLocking);

// Ends the process at once, as a kill would: no output is flushed and no
// file is closed in order (a "=KILL" rule of the plan).
[[noreturn]] void endRunAbruptly();

}  // namespace kartuvo::platform::os

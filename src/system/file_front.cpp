// The front of the file layer: every public file operation of files.h asks
// the fault plan once, with the path as the system will use it, and then
// calls the system's own function (system_files.h). Without a plan (the
// installed program) nothing is looked up for it.
#include "fault_plan.h"
#include "files.h"
#include "system_files.h"

namespace kartuvo::platform {

namespace {

// The plan's answer for one operation; a "=KILL" rule ends the run here.
int consult(FileOp op, const std::string& path, Access access = Access::ReadOnly) {
  // Zero means no fault, so without a plan every operation goes straight on to the system's
  // function.
  if (!faultPlanActive()) return 0;
  int fault = plannedFault(op, path, access);
  // The run ends before the caller reaches its system call, so the operation named by the rule has
  // not happened when the run stops.
  if (fault == kKillRun) os::endRunAbruptly();
  return fault;
}

// Handed to the functions of system_files.h so that they can ask about operations they make
// themselves. consult cannot be passed in its place: a default argument is not part of a
// function's type, so a pointer to it would still take three parameters.
int consultInside(FileOp op, const std::string& path) { return consult(op, path); }

// The path as the system resolves it, worked out only for a plan.
std::string planned(const std::string& path) { return faultPlanActive() ? resolvePath(path) : path; }

}  // namespace

int openFile(const std::string& path, const OpenRequest& request, FileHandle& out) {
  // A creation looks up the name first; an opening tries it as written.
  if (int fault = consult(FileOp::Open, request.create ? planned(path) : path, request.access)) return fault;
  // Reached only without a fault: a planned one returns earlier, with nothing opened and `out` as
  // the caller left it.
  return os::openFile(path, request, out, consultInside);
}

// A handle that is not open gives 0 and is not put to the plan, so such a call never meets a rule
// for closing.
int closeFile(FileHandle& file) {
  if (!file.isOpen()) return 0;
  // The file is closed all the same: a failed close(2) leaves no descriptor.
  int fault = consult(FileOp::Close, file.path);
  // Unlike the other operations, this one calls the system even after a planned fault, which is
  // kept and returned afterwards. If both fail, the caller gets the planned error.
  int error = os::closeFile(file);
  return fault ? fault : error;
}

int readAt(const FileHandle& file, std::uint64_t offset, void* buffer, std::size_t size, std::size_t& got) {
  // Set before the plan is asked, so a planned fault reports no bytes. readSoftwareDatabase cuts
  // its text to `got` even after an error and relies on this.
  got = 0;
  if (int fault = consult(FileOp::Read, file.path)) return fault;
  return os::readAt(file, offset, buffer, size, got);
}

int writeAt(const FileHandle& file, std::uint64_t offset, const void* buffer, std::size_t size) {
  if (int fault = consult(FileOp::Write, file.path)) return fault;
  return os::writeAt(file, offset, buffer, size);
}

// Asked as the same operation as writeAt, so a rule for writing to a file meets both.
int appendBytes(const FileHandle& file, const void* buffer, std::size_t size) {
  if (int fault = consult(FileOp::Write, file.path)) return fault;
  return os::appendBytes(file, buffer, size);
}

// A planned fault leaves `length` untouched; a caller that reads it regardless must give it a
// value first.
int fileLength(const FileHandle& file, std::uint64_t& length) {
  if (int fault = consult(FileOp::Length, file.path)) return fault;
  return os::fileLength(file, length);
}

int truncateFile(const FileHandle& file, std::uint64_t length) {
  if (int fault = consult(FileOp::Truncate, file.path)) return fault;
  return os::truncateFile(file, length);
}

int syncFile(const FileHandle& file) {
  if (int fault = consult(FileOp::Sync, file.path)) return fault;
  return os::syncFile(file);
}

// The plan does not tell this from syncFile: both are asked as Sync with the handle's path.
int syncFileData(const FileHandle& file) {
  if (int fault = consult(FileOp::Sync, file.path)) return fault;
  return os::syncFileData(file);
}

// A planned fault returns before `kind` is set, so it may be read only when the result is 0.
int pathKind(const std::string& path, PathKind& kind) {
  if (int fault = consult(FileOp::Stat, planned(path))) return fault;
  return os::pathKind(path, kind, consultInside);
}

int fileIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& inode) {
  if (int fault = consult(FileOp::Stat, planned(path))) return fault;
  return os::fileIdentity(path, device, inode);
}

int stillNamesFile(const FileHandle& file, const std::string& path, bool& same) {
  // Cleared first, so that a fault can never be taken for a match by a caller that looks at `same`
  // alone.
  same = false;
  if (int fault = consult(FileOp::Stat, planned(path))) return fault;
  return os::stillNamesFile(file, path, same);
}

int permissionBits(const std::string& path, unsigned& mode) {
  if (int fault = consult(FileOp::Stat, planned(path))) return fault;
  return os::permissionBits(path, mode);
}

// The path goes to the plan as written, without the resolving that pathKind and permissionBits ask
// for, so a rule has to name it in that form.
int entryStatus(const std::string& path, EntryStatus& status) {
  if (int fault = consult(FileOp::Stat, path)) return fault;
  return os::entryStatus(path, status);
}

int openFileStatus(const FileHandle& file, EntryStatus& status) {
  if (int fault = consult(FileOp::Stat, file.path)) return fault;
  return os::openFileStatus(file, status);
}

// The plan is asked about `to`, the file that is changed, and not about `from`; the times fall
// under Chmod along with the permission bits.
int copyFileTimes(const FileHandle& from, const FileHandle& to) {
  if (int fault = consult(FileOp::Chmod, to.path)) return fault;
  return os::copyFileTimes(from, to);
}

// Returns nothing and asks nothing here: the plan comes in only through consultInside.
void giveOwner(const FileHandle& file, const FileOwner& owner) { os::giveOwner(file, owner, consultInside); }

int setPermissionBits(const std::string& path, unsigned mode) {
  if (int fault = consult(FileOp::Chmod, planned(path))) return fault;
  return os::setPermissionBits(path, mode);
}

int setPermissionBits(const FileHandle& file, unsigned mode) {
  if (int fault = consult(FileOp::Chmod, file.path)) return fault;
  return os::setPermissionBits(file, mode);
}

int giveOwnerWrite(const std::string& path, unsigned permissions) {
  if (int fault = consult(FileOp::Chmod, planned(path))) return fault;
  return os::giveOwnerWrite(path, permissions);
}

// A rename is known to the plan by its destination, so a rule that names the old path does not
// meet it.
int renamePath(const std::string& from, const std::string& to) {
  if (int fault = consult(FileOp::Rename, planned(to))) return fault;
  return os::renamePath(from, to);
}

int renameWithoutReplacing(const std::string& from, const std::string& to) {
  // Only the folder is resolved and the last name is kept, since this rename is meant for a name
  // that does not exist yet.
  if (int fault = consult(FileOp::Rename, faultPlanActive() ? resolveFolderOf(to) : to)) return fault;
  return os::renameWithoutReplacing(from, to);
}

// Both paths are taken as resolved already, so the plan gets `realTo` unchanged.
int renameWithoutReplacingAsNamed(const std::string& realFrom, const std::string& realTo) {
  if (int fault = consult(FileOp::Rename, realTo)) return fault;
  return os::renameWithoutReplacingAsNamed(realFrom, realTo);
}

int removeFile(const std::string& path) {
  if (int fault = consult(FileOp::Remove, planned(path))) return fault;
  return os::removeFile(path);
}

int makeFolder(const std::string& path) {
  // As in renameWithoutReplacing, the new name itself is not there to be resolved, only its
  // folder.
  if (int fault = consult(FileOp::MakeFolder, faultPlanActive() ? resolveFolderOf(path) : path)) return fault;
  return os::makeFolder(path);
}

int readLinkText(const std::string& path, std::string& text) {
  if (int fault = consult(FileOp::Stat, planned(path))) return fault;
  return os::readLinkText(path, text);
}

// Asked as a Rename of the link's own path; neither that path nor the link's text is resolved for
// the plan.
int makeLink(const std::string& text, const std::string& path, const FileOwner& owner) {
  if (int fault = consult(FileOp::Rename, path)) return fault;
  return os::makeLink(text, path, owner);
}

int listFolder(const std::string& path, std::vector<FolderEntry>& entries, bool* brokenOff) {
  // `brokenOff` may be null. Where it is given, it is cleared before the plan is asked, so a
  // planned fault does not leave an old value in it.
  if (brokenOff) *brokenOff = false;
  if (int fault = consult(FileOp::List, planned(path))) return fault;
  return os::listFolder(path, entries, brokenOff, consultInside);
}

// A planned fault on the listing gives 0 with `readError` also 0, so the caller cannot tell it
// from a call that had nothing to report.
unsigned removeAbandonedReplacements(const std::string& folder, int& readError) {
  readError = 0;
  if (consult(FileOp::List, planned(folder)) != 0) return 0;
  return os::removeAbandonedReplacements(folder, readError, consultInside);
}

// The folder that holds `target` is what gets listed, so the rule must name that folder. A planned
// fault just ends the call, as there is no result to carry it.
void removeAbandonedCopies(const std::string& target, const std::string& suffix) {
  if (consult(FileOp::List, planned(folderOf(target))) != 0) return;
  os::removeAbandonedCopies(target, suffix, consultInside);
}

// Asked as an opening for reading and writing, so a rule limited to read-only openings does not
// meet it.
int lockFile(const std::string& path, FileHandle& out) {
  if (int fault = consult(FileOp::Open, planned(path), Access::ReadWrite)) return fault;
  return os::lockFile(path, out, consultInside);
}

// The folder's opening is no operation of its own: the plan is asked for
// its lock only.
int lockFolder(const std::string& path, FileHandle& out) { return os::lockFolder(path, out, consultInside); }

}  // namespace kartuvo::platform

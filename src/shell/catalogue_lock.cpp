#include "catalogue_lock.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "files.h"
#include "failure.h"
#include "sites.h"
#include "terminal.h"

namespace kartuvo {

namespace {

using namespace run_sites;  // the location codes, sites.def

constexpr const char* kSystemFolder = "system";

// A lock that cannot be had at all, so that the run may go on without it:
// a system without locks there (EBADF: an NFS one for a read-only opening),
// or, for the lock file, one that may not be made.
bool noLocksHere(int error) {
  return error == ENOLCK || error == EBADF || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}
bool lockFileCannotBeMade(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS;
}

[[noreturn]] void failInUse() {
  failRun(ErrorNumber::PermissionDenied, kSiteCatalogueInUse,
          fileCause(kLockPath, "another Kartuvo run is using this catalogue"));
}

// No other run writes here now: what a killed run left half-written beside
// the files it was replacing goes. A folder that breaks off while it is read
// is a failure, not a folder with nothing left in it.
void sweepScratchFiles(CommandMode mode) {
  std::vector<const char*> folders = {kSystemFolder, "."};
  if (mode == CommandMode::Rename) folders.push_back("know");
  for (const char* folder : folders) {
    int readError = 0;
    platform::removeAbandonedReplacements(folder, readError);
    if (readError != 0) failRun(ErrorNumber::PathFileAccessError, kSiteSweepFolder, errnoCause(readError, folder));
  }
}

}  // namespace

CatalogueLock lockCatalogue(CommandMode mode, bool sweep) {
  CatalogueLock lock;
  // The folder first, then the file in it: a run that may not make the file
  // (it may write the catalogue but not the folder) is still kept out, and
  // keeps others out, through the folder.
  platform::FileHandle folder;
  int folderError = platform::lockFolder(kSystemFolder, folder);
  if (folderError == EWOULDBLOCK) failInUse();
  // Without system/ there is nothing to lock; the language step reports it.
  if (folderError == ENOENT || folderError == ENOTDIR) return lock;
  if (folderError != 0 && folderError != EACCES && folderError != EPERM && !noLocksHere(folderError))
    failRunErrno(folderError, kSystemFolder, kSiteLockFolder);
  platform::FileHandle held;
  int fileError = platform::lockFile(kLockPath, held);
  if (fileError == EWOULDBLOCK) failInUse();
  // No folder to make the file in (where the folder has no lock of its own
  // to tell it first): nothing to lock, as above.
  if (!folder.isOpen() && (fileError == ENOENT || fileError == ENOTDIR)) return lock;
  if (fileError != 0 && !lockFileCannotBeMade(fileError) && !noLocksHere(fileError))
    failRunErrno(fileError, kLockPath, kSiteLock);
  lock.folder = std::move(folder);
  lock.file = std::move(held);
  if (!lock.folder.isOpen() && !lock.file.isOpen()) {
    // Neither can be had: the run goes on as it always could, and says so.
    std::string line = std::string("kartuvo: ") + kLockPath + ": " +
                       systemErrorText(fileError != 0 ? fileError : folderError) + "; other runs are not kept out\n";
    platform::writeStandardError(line.data(), line.size());
    return lock;
  }
  if (sweep) sweepScratchFiles(mode);
  return lock;
}

void CatalogueLock::release() {
  platform::removeLockFile(file);
  folder = platform::FileHandle();
}

}  // namespace kartuvo

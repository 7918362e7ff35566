#include "catalogue_lock.h"

#include <cerrno>

#include "files.h"
#include "failure.h"

namespace kartuvo {

namespace {

constexpr Site kSiteCatalogueInUse{0x0101, 0x0002};
constexpr Site kSiteLock{0x0101, 0x0003};

platform::FileHandle& heldLock() {
  static platform::FileHandle lock;
  return lock;
}

void unlockForFailure(void*) { platform::removeLockFile(heldLock()); }

}  // namespace

void lockCatalogue(CommandMode mode) {
  if (mode == CommandMode::Help) return;
  platform::FileHandle lock;
  switch (int error = platform::lockFile(kLockPath, lock)) {
    case 0:
      heldLock() = std::move(lock);
      registerOpenFile(&heldLock(), unlockForFailure);
      // No other run writes here now: what a killed run left half-written
      // beside the files it was replacing goes.
      platform::removeAbandonedReplacements("system");
      platform::removeAbandonedReplacements(".");
      if (mode == CommandMode::Rename) platform::removeAbandonedReplacements("know");
      return;
    case EWOULDBLOCK:
      failRun(ErrorNumber::PermissionDenied, kSiteCatalogueInUse,
              fileCause(kLockPath, "another Kartuvo run is using this catalogue"));
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOLCK:  // a file system without locks (EBADF: an NFS one for a read-only opening)
    case EBADF:
    case EOPNOTSUPP:
    case ENOSYS:
    case EINVAL:
      return;
    default:
      failRunErrno(error, kLockPath, kSiteLock);
  }
}

void unlockCatalogue() {
  unregisterOpenFile(&heldLock());
  platform::removeLockFile(heldLock());
}

}  // namespace kartuvo

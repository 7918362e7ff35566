#include "catalogue_lock.h"

#include <cerrno>
#include <utility>

#include "files.h"
#include "failure.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace run_sites;  // the location codes, sites.def

}  // namespace

CatalogueLock lockCatalogue(CommandMode mode) {
  CatalogueLock lock;
  if (mode == CommandMode::Help) return lock;
  platform::FileHandle held;
  switch (int error = platform::lockFile(kLockPath, held)) {
    case 0:
      lock.file = std::move(held);
      // No other run writes here now: what a killed run left half-written
      // beside the files it was replacing goes.
      platform::removeAbandonedReplacements("system");
      platform::removeAbandonedReplacements(".");
      if (mode == CommandMode::Rename) platform::removeAbandonedReplacements("know");
      return lock;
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
      return lock;
    default:
      failRunErrno(error, kLockPath, kSiteLock);
  }
}

void CatalogueLock::release() { platform::removeLockFile(file); }

}  // namespace kartuvo

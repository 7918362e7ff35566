#include "catalogue_folders.h"

#include <cerrno>

#include "failure.h"
#include "files.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace folder_sites;  // the location codes, sites.def

// True when `path` is a folder now, made here or there before; false when
// something else has its name (a file, a link that leads nowhere), which is
// left as it is. A failure to look or to make it ends the run.
bool makeFolderWhereMissing(const char* path, Site site) {
  platform::PathKind kind;
  if (int error = platform::pathKind(path, kind)) failRunErrno(error, path, site);
  if (kind != platform::PathKind::Missing) return kind == platform::PathKind::Folder;
  int error = platform::makeFolder(path);
  if (error == EEXIST) {
    // Another run made it meanwhile, or a link that leads nowhere holds the name.
    if (int again = platform::pathKind(path, kind)) failRunErrno(again, path, site);
    return kind == platform::PathKind::Folder;
  }
  if (error != 0) failRunErrno(error, path, site);
  return true;
}

}  // namespace

void makeCatalogueFolders() {
  if (!makeFolderWhereMissing("system", kSiteMakeSystem)) return;
  makeFolderWhereMissing("inbox", kSiteMakeInbox);
  makeFolderWhereMissing("know", kSiteMakeKnow);
}

void makeKnownFolder() { makeFolderWhereMissing("know", kSiteMakeKnow); }

}  // namespace kartuvo

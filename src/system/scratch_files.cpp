// The scratch files of a run: a replacement opened beside its target, and
// the names that carry this process's number (scratch_names.h).
#include <cerrno>

#include "files.h"
#include "scratch_names.h"
#include "terminal.h"

namespace kartuvo::platform {

int createScratchFile(const std::string& path, Access access, FileHandle& out) {
  OpenRequest request;
  request.access = access;
  request.create = true;
  request.exclusive = true;
  return openFile(path, request, out);
}

int openReplacement(const std::string& target, FileHandle& out) {
  static unsigned counter = 0;
  const long pid = processId();
  int error = EEXIST;
  for (int tries = 0; tries < 100 && error == EEXIST; ++tries)
    error = createScratchFile(replacementName(target, pid, ++counter), Access::WriteOnly, out);
  return error;
}

void discardReplacement(FileHandle& file) {
  (void)closeFile(file);
  if (!file.path.empty()) (void)removeFile(file.path);
  file.path.clear();
}

std::string copyNameOfThisRun(const std::string& target, const std::string& suffix) {
  return copyName(target, processId(), suffix);
}

}  // namespace kartuvo::platform

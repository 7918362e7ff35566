// The file work that each system's native commands share, built on the file
// layer alone (files.h): a file's replacement written beside it, copies and
// comparisons of whole files.
#pragma once

#include <string>

#include "files.h"

namespace kartuvo::platform {

// The replacement of a file (see openReplacement), thrown away unless it
// got into place.
struct NewFile {
  FileHandle handle;
  std::string target;
  bool placed = false;
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (!placed && !target.empty()) discardReplacement(handle);
  }
};

[[nodiscard]] int openNewFileBeside(const std::string& target, NewFile& file);
// Flushed to the disk, closed and renamed into place, keeping the
// permission bits of the file it replaces. On a failure placeReplacement has
// removed it already.
[[nodiscard]] int placeNewFile(NewFile& file);
// An existing target that may not be written is refused, as opening it for
// writing would refuse it; renaming over it would not ask.
[[nodiscard]] int refuseUnwritable(const std::string& target);
[[nodiscard]] int copyBytes(const FileHandle& from, const FileHandle& to);
[[nodiscard]] int openForReading(const std::string& path, FileHandle& handle);
// Sets `same` when both files hold exactly the same bytes.
[[nodiscard]] int compareContents(const std::string& first, const std::string& second, bool& same);
// ".rom" in any letter case ends the name.
bool endsWithRomExtension(const std::string& name);

}  // namespace kartuvo::platform

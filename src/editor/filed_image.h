// The image a record names in know/: its file is know/ + the record's target
// file name. When -EDIT gives the record a new name, the image filed under
// the old one goes with it to the new target file name, so that know/ keeps
// naming every image by its record. A file of another record, or any file
// already under the new name, is never replaced.
#pragma once

#include <string>

#include "image_hash.h"
#include "rom_database.h"

namespace kartuvo {

struct FiledImageRename {
  // Another file already has the new name in know/: the name is taken.
  bool taken = false;
  // know/<old> holds the record's image and is to become know/<new>.
  bool move = false;
  // know/<old> holds the record's image, whose hashes these are.
  bool oldFiled = false;
  platform::ImageHash oldHash;
  // know/<new> is the record's image already (a rename that a stopped run
  // did not finish), kept as it is; these are its hashes.
  bool newIsOwn = false;
  platform::ImageHash newHash;
  std::string from, to;            // as a command line writes them: know\<old>, know\<new>
  std::string shownFrom, shownTo;  // the files on this system: know/<old>, know/<new>
};

// What the rename of the record with `signature` from `oldStored` to
// `newStored` (stored forms) does in know/. Only looks (each file read at
// most once, whole, for its signature and hashes); moves nothing. The file
// under the new name is no other file when it is the old file itself (a
// change of letter case where names match ignoring it), or when it is the
// record's own image: its SHA-1 is the one `held` gives (the record's
// line), or, for a record that holds none, it has the record's signature
// while no file under the old name does (a rename stopped before any
// SHA-1 was kept). That image is there already and stays as it is.
FiledImageRename planFiledImageRename(const SignatureBytes& signature, const platform::ImageHash* held,
                                      const std::string& oldStored, const std::string& newStored);

}  // namespace kartuvo

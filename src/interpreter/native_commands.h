// The file work behind the commands the program hands over (dir, attrib,
// MOVE), done natively. Each operation returns 0 or the errno of the
// failure; none of them prints anything or ends the run.
//
// A file that is replaced is first written in full beside it, flushed to the
// disk and then renamed into place, so it is never left half-written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kartuvo::platform {

// Writes `bytes` as the whole contents of the scratch file `path` (the INBOX
// listing). The file there is removed first, so a write that fails leaves no
// file rather than the previous contents, which a reader would take for new:
// whoever reads it back finds it missing. Anything but a file or a symbolic
// link in its place is left as it is and refused.
[[nodiscard]] int writeScratchFile(const std::string& path, const std::string& bytes);

// One .rom file of a folder, as the listing shows it.
struct RomFile {
  std::string name;       // the real file name
  std::string shortName;  // the short base name of the listing (GAMENA~1)
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since the epoch
};

// The regular files of `folder` (a symbolic link to one counts) whose name
// ends in ".rom" in any letter case, with a base name before it that does not
// start with "."; in byte order of their names, with their short names.
// `brokenOff` as listFolder gives it: the folder failed while it was read.
[[nodiscard]] int listRomFiles(const std::string& folder, std::vector<RomFile>& files, bool* brokenOff = nullptr);

// The text of a DOS-style listing of `files`, CR LF line ends:
//   " Volume in drive C has no label", " Directory of <folderLabel>", "",
//   one line per file, then "        2 file(s)          49152 bytes".
// A folder that could not be listed shows " File not found" in place of the
// file lines and the summary. No line but a file line starts with anything
// other than a blank, and a real name never breaks its line.
std::string formatRomListing(const std::string& folderLabel, const std::vector<RomFile>& files,
                             bool folderListed);
// One file line: "GAMENA~1 ROM        32768 12-11-00  9:05p Game Name Long.rom".
std::string formatRomListingLine(const RomFile& file);

// Gives every .rom file of `folder` that listRomFiles shows its owner's write
// permission back. A symbolic link is left alone: the file it points to lies
// outside the folder. The first failure is returned; the other files are
// still done.
[[nodiscard]] int restoreOwnerWrite(const std::string& folder);

// Moves `from` to `to` without ever replacing a different file. `to` names
// the new file exactly; only its folder is matched ignoring case. Returns 0
// when moved; EEXIST when `to` is taken by anything but a regular file of
// exactly the same bytes; any other errno when the system refused. When `to`
// already holds the same bytes it is kept as it is and `from` is removed, so
// the two copies end as one. Across file systems the file is copied beside
// `to`, flushed, put into place and only then removed from where it was.
[[nodiscard]] int moveWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace kartuvo::platform

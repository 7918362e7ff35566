#include "native_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ascii.h"
#include "file_work.h"
#include "files.h"
#include "short_names.h"
#include "terminal.h"

namespace kartuvo::platform {

namespace {

constexpr unsigned kOwnerWrite = 0200;
constexpr const char* kLineEnd = "\r\n";

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The real name as the listing shows it: a control byte would end the line
// early (CR, LF) or the whole listing (Ctrl-Z), so it shows as "?".
std::string visibleName(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    if (static_cast<unsigned char>(ch) < 0x20) ch = '?';
  }
  return out;
}

// mm-dd-yy and the 12-hour time " 9:05p" of a modification time, local time.
std::string listingStamp(std::int64_t modified) {
  LocalTime local = localTimeOf(modified);
  int hour = local.hour % 12 == 0 ? 12 : local.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %2d:%02d%c", local.month % 100, local.day % 100,
                local.year % 100, hour, local.minute, local.hour < 12 ? 'a' : 'p');
  return text;
}


// The folder that holds `path`, as device and inode, so that two spellings
// of one folder compare equal.
std::string folderIdentity(const std::string& path) {
  std::string folder = folderOf(path);
  std::uint64_t device = 0, inode = 0;
  if (fileIdentity(folder, device, inode) != 0) return folder;
  return std::to_string(device) + ":" + std::to_string(inode);
}

// `target` exists already. Only a regular file of exactly the same bytes lets
// the move go on: it stays as it is and `from` goes, which ends the same as
// replacing it, without ever writing over a file in the target's folder.
int settleExistingTarget(const std::string& from, const std::string& target) {
  EntryStatus st;
  if (int error = entryStatus(target, st)) return error;
  // Gone since the rename saw it: one more try, still without replacing.
  if (st.kind == PathKind::Missing) return renameWithoutReplacing(from, target);
  if (st.kind != PathKind::File) return EEXIST;
  EntryStatus sourceStat;
  if (int error = entryStatus(from, sourceStat)) return error;
  if (sourceStat.kind == PathKind::Missing) return ENOENT;
  if (sourceStat.device == st.device && sourceStat.inode == st.inode) {
    // Two names of one file in two folders: dropping the source name leaves
    // the file where it should be. In one folder they may be one entry
    // (a second spelling of the same name), which must not be removed.
    if (folderIdentity(from) == folderIdentity(target)) return 0;
    return removeFile(from);
  }
  bool same = false;
  if (int error = compareContents(from, target, same)) return error;
  if (!same) return EEXIST;
  return removeFile(from);
}

// Across file systems: a copy beside the target, flushed, put into place
// without replacing, and only then the original removed.
int moveAcrossFileSystems(const std::string& from, const std::string& target) {
  EntryStatus st;
  if (entryStatus(target, st) == 0 && st.kind != PathKind::Missing) return settleExistingTarget(from, target);
  FileHandle source;
  if (int error = openForReading(from, source)) return error;
  NewFile copy;
  if (int error = openNewFileBeside(target, copy)) return error;
  if (int error = copyBytes(source, copy.handle)) return error;
  EntryStatus sourceStat;
  if (openFileStatus(source, sourceStat) == 0) {
    // The copy keeps the original's owner where the process may set it.
    giveOwner(copy.handle, sourceStat.owner);
    (void)setPermissionBits(copy.handle, sourceStat.permissions);
    (void)copyFileTimes(source, copy.handle);
  }
  if (int error = syncFile(copy.handle)) return error;
  if (int error = closeFile(copy.handle)) return error;
  int placed = renameWithoutReplacing(copy.handle.path, target);
  if (placed == EEXIST) {
    // Someone put a file there meanwhile; the copy is judged like the original.
    if (int error = settleExistingTarget(copy.handle.path, target)) return error;
    copy.placed = true;  // settled: the copy is gone, the target holds the same bytes
    return removeFile(from);
  }
  if (placed != 0) return placed;
  copy.placed = true;
  if (int error = removeFile(from)) {
    // The original could not go: take the copy back, so the file is in one
    // place only and the move is reported as not done.
    (void)removeFile(target);
    return error;
  }
  return 0;
}

std::vector<std::string> pathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The text of a relative link in `fromFolder` rewritten to lead to the same
// place from `toFolder`; both folders are absolute and free of links, so a
// ".." of the link's text may be taken against them, while after a part of
// the text itself (which may be a link) it is kept as it is.
std::string linkTextFrom(const std::string& fromFolder, const std::string& text, const std::string& toFolder) {
  std::vector<std::string> parts = pathParts(fromFolder);
  std::size_t physical = parts.size();  // leading parts known to be folders, not links
  for (const std::string& part : pathParts(text)) {
    if (part == ".") continue;
    if (part == ".." && physical == parts.size() && physical > 0) {
      parts.pop_back();
      --physical;
      continue;
    }
    parts.push_back(part);
  }
  std::vector<std::string> base = pathParts(toFolder);
  std::size_t common = 0;
  while (common < base.size() && common < physical && base[common] == parts[common]) ++common;
  std::string result;
  for (std::size_t k = common; k < base.size(); ++k) result += "../";
  for (std::size_t k = common; k < parts.size(); ++k) result += parts[k] + (k + 1 < parts.size() ? "/" : "");
  return result.empty() ? "." : result;
}

// An image that is a symbolic link is moved as a link that still leads to
// the same file: a relative one gets its text rewritten to lead there from
// the target's folder (so the whole catalogue folder may still be moved
// elsewhere as one). Where the text needs no change the link is renamed; it
// is otherwise made anew under the target's name, never over an existing
// entry, and then taken away from where it was.
int moveLink(const std::string& source, const std::string& target, const EntryStatus& linkStat) {
  std::string text;
  // EINVAL: a link this system does not read (Windows), renamed as it is.
  int unread = readLinkText(source, text);
  if (unread != 0 && unread != EINVAL) return unread;
  std::string moved = text;
  if (unread == 0 && (text.empty() || text[0] != '/')) {
    std::string fromFolder = physicalFolderOf(source);
    std::string toFolder = physicalFolderOf(target);
    if (fromFolder.empty() || toFolder.empty()) return ENOENT;
    moved = linkTextFrom(fromFolder, text, toFolder);
  }
  if (moved == text) {
    int error = renameWithoutReplacing(source, target);
    if (error == EEXIST) return settleExistingTarget(source, target);
    if (error != EXDEV) return error;
  }
  int error = makeLink(moved, target, linkStat.owner);
  if (error == EEXIST) return settleExistingTarget(source, target);
  if (error != 0) return error;
  if (int removed = removeFile(source)) {
    // The link could not go from where it was: the new one goes again, so
    // it is in one place only and the move is reported as not done.
    (void)removeFile(target);
    return removed;
  }
  return 0;
}

}  // namespace

int writeScratchFile(const std::string& path, const std::string& bytes) {
  std::string target = resolvePath(path);
  EntryStatus st;
  FileOwner owner;  // the new listing keeps the old one's owner
  if (entryStatus(target, st) == 0 && (st.kind == PathKind::File || st.link)) {
    owner = ownerOf(target);
    if (int error = removeFile(target); error != 0 && error != ENOENT) return error;
  }
  if (int error = refuseUnwritable(target)) return error;
  NewFile file;
  if (int error = openNewFileBeside(target, file)) return error;
  giveOwner(file.handle, owner);
  if (int error = writeAt(file.handle, 0, bytes.data(), bytes.size())) return error;
  return placeNewFile(file);
}

namespace {

// What the last listing of a folder saw of the images that lack their
// owner's write permission: the attrib that follows the listing in the same
// run (-RENAME) takes them from it, and the folder is not listed and looked
// at once more.
struct SeenListing {
  std::string folder;
  std::vector<FolderEntry> entries;  // only the images attrib would change
};

// A name the listing shows: ".rom" in any letter case after a base, not
// hidden (a leading dot).
bool isImageName(const std::string& name) {
  return name.size() > 4 && name[0] != '.' && endsWithRomExtension(name);
}

// An image whose owner may not write it, not through a link: one that
// attrib -h -r gives its owner's write permission back.
bool wantsOwnerWrite(const FolderEntry& entry) {
  return entry.kind == PathKind::File && !entry.link && isImageName(entry.name) &&
         (entry.permissions & kOwnerWrite) == 0;
}
// The short base name the volume keeps for `folder`/`name` ("GAMENA~1" for
// "Game Name Long.rom"), or "" where it keeps none that the listing can
// show: only a .ROM name of 1 to 8 short-name characters is taken.
std::string volumeAlias(const std::string& folder, const std::string& name) {
  std::string shortName = volumeShortName(folder, name);
  if (shortName.empty() || equalIgnoringCase(shortName, name)) return "";  // no short name of its own
  std::size_t dot = shortName.rfind('.');
  if (dot == std::string::npos || !equalIgnoringCase(shortName.substr(dot), ".ROM")) return "";
  std::string base = shortName.substr(0, dot);
  if (!isOwnShortName(base)) return "";
  return upperCaseAscii(base);
}

SeenListing& lastListing() {
  static SeenListing seen;
  return seen;
}

}  // namespace

int listRomFiles(const std::string& folder, std::vector<RomFile>& files, bool* brokenOff) {
  files.clear();
  SeenListing& seen = lastListing();
  seen.folder.clear();
  seen.entries.clear();
  std::vector<FolderEntry> entries;
  if (int error = listFolder(folder, entries, brokenOff)) return error;
  seen.folder = folder;
  for (const FolderEntry& entry : entries)
    if (wantsOwnerWrite(entry)) seen.entries.push_back(entry);
  for (FolderEntry& entry : entries) {
    if (entry.kind != PathKind::File || !isImageName(entry.name)) continue;
    RomFile file;
    file.name = std::move(entry.name);
    file.size = entry.size;
    file.modified = entry.modified;
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(),
            [](const RomFile& a, const RomFile& b) { return a.name < b.name; });
  std::vector<std::string> baseNames, given;
  baseNames.reserve(files.size());
  given.reserve(files.size());
  for (const RomFile& file : files) {
    baseNames.push_back(file.name.substr(0, file.name.size() - 4));
    given.push_back(volumeAlias(folder, file.name));
  }
  std::vector<std::string> shortNames = makeShortNames(baseNames, given);
  for (std::size_t i = 0; i < files.size(); ++i) files[i].shortName = std::move(shortNames[i]);
  return 0;
}

int restoreOwnerWrite(const std::string& folder) {
  // The kinds and permission bits the listing of the folder saw, when it was
  // the last one made; otherwise the folder is listed now. No second look
  // per image either way.
  std::vector<FolderEntry> listed;
  SeenListing& seen = lastListing();
  if (seen.folder != folder) {
    if (int error = listFolder(folder, listed)) return error;
  }
  if (seen.folder == folder) listed.swap(seen.entries);  // taken once: a later attrib looks again
  seen.folder.clear();
  seen.entries.clear();
  const std::vector<FolderEntry>& entries = listed;
  std::string realFolder = resolvePath(folder);
  int firstError = 0;
  for (const FolderEntry& entry : entries) {
    // Images only, and a link is left as it is, with the file it leads to.
    if (!wantsOwnerWrite(entry)) continue;
    int error = giveOwnerWrite(realFolder + "/" + entry.name, entry.permissions);
    if (error != 0 && firstError == 0) firstError = error;
  }
  return firstError;
}

int moveWithoutReplacing(const std::string& from, const std::string& to) {
  // One look at the source, which is normally there under the very name
  // given (the listing's); only a name that is not is looked up.
  std::string source = from;
  EntryStatus st;
  auto lookAt = [&st](const std::string& path) { return entryStatus(path, st) == 0 && st.kind != PathKind::Missing; };
  bool there = lookAt(source);
  if (!there) {
    source = resolvePath(from);
    there = source != from && lookAt(source);
  }
  // The new name exactly as written: know/NAME.ROM is not know/Name.rom
  // here, and not looking for it spares a read of the whole folder per move.
  // Its folder is tried as written first and looked up only when it is not
  // there so.
  std::string target = to;
  if (there && st.link) return moveLink(source, resolveFolderOf(to), st);
  int error = renameWithoutReplacingAsNamed(source, target);
  if (error == ENOENT && there) {
    std::string resolved = resolveFolderOf(to);
    if (resolved != to) {
      target = resolved;
      error = renameWithoutReplacingAsNamed(source, target);
    }
  }
  if (error == EEXIST) return settleExistingTarget(source, target);
  if (error == EXDEV) return moveAcrossFileSystems(source, target);
  return error;
}

std::string formatRomListingLine(const RomFile& file) {
  std::string line = file.shortName;
  line.resize(std::max(line.size(), kShortNameLength), ' ');
  line += ' ';
  line += upperCaseAscii(file.name.substr(file.name.size() - 3));
  line += ' ';
  line += rightAligned(std::to_string(file.size), 12);
  line += ' ';
  line += listingStamp(file.modified);
  line += ' ';
  line += visibleName(file.name);
  return line;
}

std::string formatRomListing(const std::string& folderLabel, const std::vector<RomFile>& files,
                             bool folderListed) {
  std::string text;
  text += std::string(" Volume in drive C has no label") + kLineEnd;
  text += " Directory of " + visibleName(folderLabel) + kLineEnd;
  text += kLineEnd;
  if (!folderListed) return text + " File not found" + kLineEnd;
  std::uint64_t totalBytes = 0;
  for (const RomFile& file : files) {
    text += formatRomListingLine(file) + kLineEnd;
    totalBytes += file.size;
  }
  text += rightAligned(std::to_string(files.size()), 9) + " file(s)" +
          rightAligned(std::to_string(totalBytes), 15) + " bytes" + kLineEnd;
  return text;
}

}  // namespace kartuvo::platform

#include "hash_file.h"

#include <cerrno>
#include <string_view>

#include "notice.h"
#include "sites.h"
#include "text_file.h"

namespace kartuvo {

namespace {

using namespace hash_file_sites;  // the location codes, sites.def

constexpr std::size_t kPiece = 1 << 20;      // bytes read or written at a time
constexpr std::uint64_t kLookBack = 4096;  // bytes read at a time looking for the last LF

// The length of the file without its torn last line: just after its last LF,
// 0 when it has none.
std::uint64_t lengthOfWholeLines(const HashFile& file, std::uint64_t length) {
  std::string piece;
  for (std::uint64_t end = length; end > 0;) {
    std::uint64_t from = end > kLookBack ? end - kLookBack : 0;
    piece.resize(static_cast<std::size_t>(end - from));
    std::size_t got = 0;
    if (int error = platform::readAt(file.appending, from, piece.data(), piece.size(), got))
      failRunErrno(error, file.appending.path, kSiteCutTornLine);
    std::size_t lf = std::string_view(piece.data(), got).rfind('\n');
    if (lf != std::string_view::npos) return from + lf + 1;
    end = from;
  }
  return 0;
}

bool forWantOfPermission(int error) { return error == EACCES || error == EPERM; }

bool isMissing(const std::string& path) {
  platform::PathKind kind = platform::PathKind::Missing;
  return platform::pathKind(path, kind) == 0 && kind == platform::PathKind::Missing;
}

// Once a run: the write that could not be made, and that the run goes on.
void tellNotWritten(HashFile& file, int error, const char* what) {
  if (file.toldNotWritten) return;
  file.toldNotWritten = true;
  tellWhy(file.console, file.path + ": " + systemErrorText(error) + "; " + what);
}

// Opens the file for appending, never through a symbolic link. False when
// it cannot be made for want of permission: the run goes on without it.
bool openToAppend(HashFile& file, bool create) {
  if (file.appending.isOpen()) return true;
  if (file.unwritable) return false;
  platform::OpenRequest request;
  request.access = platform::Access::ReadWrite;
  request.create = create;
  request.append = true;
  request.noLink = true;
  if (int error = platform::openFile(file.path, request, file.appending)) {
    if (error == ELOOP) refuseHashFileThroughLink(file);
    if (!create && error == ENOENT) return false;
    if (create && forWantOfPermission(error) && isMissing(file.path)) {
      file.unwritable = true;
      tellNotWritten(file, error, "the images' SHA-1s are not kept");
      return false;
    }
    failRunErrno(error, file.path, kSiteOpenToAppend);
  }
  return true;
}

// Opens the file for appending at the run's first append, and cuts a torn
// last line away before anything follows it.
bool openForAppending(HashFile& file) {
  if (!openToAppend(file, true)) return false;
  if (file.tornLineCut) return true;
  file.tornLineCut = true;
  std::uint64_t length = 0;
  if (int error = platform::fileLength(file.appending, length))
    failRunErrno(error, file.appending.path, kSiteOpenToAppend);
  std::uint64_t whole = lengthOfWholeLines(file, length);
  if (whole < length) {
    if (int error = platform::truncateFile(file.appending, whole))
      failRunErrno(error, file.appending.path, kSiteCutTornLine);
  }
  return true;
}

}  // namespace

void refuseHashFileThroughLink(const HashFile& file) { refuseAppendingThroughLink(file.path, kSiteOpenToAppend); }

void prepareHashFileForAppending(HashFile& file) { (void)openToAppend(file, false); }

void loadHashFile(HashFile& file) {
  file.table = HashTable{};
  file.unreadable = 0;
  platform::FileHandle handle;
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  if (int error = platform::openFile(file.path, request, handle)) {
    if (error == ENOENT) return;
    failRunErrno(error, file.path, kSiteOpenToRead);
  }
  std::uint64_t length = 0;
  if (int error = platform::fileLength(handle, length)) failRunErrno(error, handle.path, kSiteRead);
  HashFileReader reader;
  expectHashFileLength(reader, length);
  std::string piece(kPiece, '\0');
  for (std::uint64_t offset = 0;;) {
    std::size_t got = 0;
    if (int error = platform::readAt(handle, offset, piece.data(), piece.size(), got))
      failRunErrno(error, handle.path, kSiteRead);
    if (got == 0) break;
    feedHashFile(reader, std::string_view(piece.data(), got));
    offset += got;
    if (got < piece.size()) break;
  }
  if (int error = platform::closeFile(handle)) failRunErrno(error, file.path, kSiteCloseAfterRead);
  HashFileContents contents = finishHashFile(reader);
  file.table = std::move(contents.table);
  file.unreadable = contents.unreadable;
}

AppendedHashLine appendHashLine(HashFile& file, const HashLine& line) {
  AppendedHashLine appended;
  appended.line = line;
  appended.written = !file.writesNothing && openForAppending(file);
  if (appended.written) {
    if (int error = platform::fileLength(file.appending, appended.lengthBefore))
      failRunErrno(error, file.appending.path, kSiteAppend);
    std::string text = formatHashLine(line);
    if (int error = platform::appendBytes(file.appending, text.data(), text.size())) {
      // Half a line written (a full disk) goes again, so that the file never
      // ends in a piece of one.
      (void)platform::truncateFile(file.appending, appended.lengthBefore);
      failRunErrno(error, file.appending.path, kSiteAppend);
    }
  }
  if (const HashLine* held = findHashLine(file.table, line.signature, line.nameField)) {
    appended.replaced = true;
    appended.previous = *held;
  }
  putHashLine(file.table, line);
  return appended;
}

void takeBackHashLine(HashFile& file, const AppendedHashLine& appended) {
  if (appended.written && file.appending.isOpen()) {
    if (int error = platform::truncateFile(file.appending, appended.lengthBefore))
      failRunErrno(error, file.appending.path, kSiteTakeBack);
    if (int error = platform::syncFileData(file.appending))
      failRunErrno(error, file.appending.path, kSiteTakeBack);
  }
  // The key the line was appended for gets the line it had back, or none.
  if (appended.replaced) putHashLine(file.table, appended.previous);
  else (void)eraseHashLine(file.table, appended.line.signature, appended.line.nameField);
}

void syncHashFile(HashFile& file) {
  if (!file.appending.isOpen()) return;
  if (int error = platform::syncFileData(file.appending)) failRunErrno(error, file.appending.path, kSiteSync);
}

void closeHashFile(HashFile& file) {
  if (!file.appending.isOpen()) return;
  std::string path = file.appending.path;
  if (int error = platform::closeFile(file.appending)) failRunErrno(error, path, kSiteCloseAfterAppend);
}

void rewriteHashFile(HashFile& file) {
  closeHashFile(file);
  if (file.unwritable) return;
  // The name itself is replaced, a symbolic link in its place included:
  // nothing is ever written through one.
  std::string target = platform::resolvePath(file.path);
  // Opened for writing first, as every file that is written: a file with the
  // read-only mark is refused, not replaced.
  {
    platform::FileHandle probe;
    platform::OpenRequest request;
    request.access = platform::Access::WriteOnly;
    request.create = true;
    if (int error = platform::openFile(target, request, probe)) {
      if (forWantOfPermission(error) && isMissing(target)) {
        file.unwritable = true;
        tellNotWritten(file, error, "the images' SHA-1s are not kept");
        return;
      }
      failRunErrno(error, target, kSiteOpenRewrite);
    }
    (void)platform::closeFile(probe);
  }
  platform::FileHandle replacement;
  if (int error = platform::openReplacement(target, replacement)) {
    // A folder system/ that is not the user's takes no new file: the old
    // lines stay, and the rules of the lines outdo what they leave.
    if (forWantOfPermission(error)) {
      tellNotWritten(file, error, "it is not rewritten, its old lines stay");
      return;
    }
    failRunErrno(error, target, kSiteOpenRewrite);
  }
  std::string text;
  std::uint64_t offset = 0;
  auto writeOut = [&] {
    if (int error = platform::writeAt(replacement, offset, text.data(), text.size())) {
      platform::discardReplacement(replacement);
      failRunErrno(error, target, kSiteWriteRewrite);
    }
    offset += text.size();
    text.clear();
  };
  for (const HashLine& line : file.table.lines) {
    text += formatHashLine(line);
    if (text.size() >= kPiece) writeOut();
  }
  if (!text.empty()) writeOut();
  if (int error = platform::placeReplacement(replacement, target)) failRunErrno(error, target, kSitePlaceRewrite);
}

}  // namespace kartuvo

#include "hash_file.h"

#include <cerrno>
#include <string_view>

#include "sites.h"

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

// Opens the file for appending at the run's first append, and cuts a torn
// last line away before anything follows it.
void openForAppending(HashFile& file) {
  if (file.appending.isOpen()) return;
  platform::OpenRequest request;
  request.access = platform::Access::ReadWrite;
  request.create = true;
  request.append = true;
  if (int error = platform::openFile(file.path, request, file.appending))
    failRunErrno(error, file.path, kSiteOpenToAppend);
  std::uint64_t length = 0;
  if (int error = platform::fileLength(file.appending, length))
    failRunErrno(error, file.appending.path, kSiteOpenToAppend);
  std::uint64_t whole = lengthOfWholeLines(file, length);
  if (whole < length) {
    if (int error = platform::truncateFile(file.appending, whole))
      failRunErrno(error, file.appending.path, kSiteCutTornLine);
  }
}

}  // namespace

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
  openForAppending(file);
  AppendedHashLine appended;
  appended.line = line;
  if (int error = platform::fileLength(file.appending, appended.lengthBefore))
    failRunErrno(error, file.appending.path, kSiteAppend);
  std::string text = formatHashLine(line);
  if (int error = platform::appendBytes(file.appending, text.data(), text.size())) {
    // Half a line written (a full disk) goes again, so that the file never
    // ends in a piece of one.
    (void)platform::truncateFile(file.appending, appended.lengthBefore);
    failRunErrno(error, file.appending.path, kSiteAppend);
  }
  if (const HashLine* held = findHashLine(file.table, line.signature, line.nameField)) {
    appended.replaced = true;
    appended.previous = *held;
  }
  putHashLine(file.table, line);
  return appended;
}

void takeBackHashLine(HashFile& file, const AppendedHashLine& appended) {
  if (!file.appending.isOpen()) return;
  if (int error = platform::truncateFile(file.appending, appended.lengthBefore))
    failRunErrno(error, file.appending.path, kSiteTakeBack);
  if (int error = platform::syncFileData(file.appending)) failRunErrno(error, file.appending.path, kSiteTakeBack);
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
    if (int error = platform::openFile(target, request, probe)) failRunErrno(error, target, kSiteOpenRewrite);
    (void)platform::closeFile(probe);
  }
  platform::FileHandle replacement;
  if (int error = platform::openReplacement(target, replacement)) failRunErrno(error, target, kSiteOpenRewrite);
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

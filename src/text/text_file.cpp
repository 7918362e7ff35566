#include "text_file.h"

#include <cerrno>
#include <vector>

namespace kartuvo {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr std::uint64_t kAppendSearch = 128;

std::vector<TextFile*>& openTextFiles() {
  static std::vector<TextFile*> files;
  return files;
}

void forget(TextFile& file) {
  auto& files = openTextFiles();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (*it == &file) {
      files.erase(it);
      break;
    }
  }
}

// Writes what waits in the buffer; returns the errno of a failure. A write
// that stops halfway (a full disk) is cut back off the end of the file, so
// an appended file never ends in half a line.
int flushBuffer(TextFile& file) {
  if (file.buffer.empty()) return 0;
  int error = file.mode == TextMode::Appending
                  ? platform::appendBytes(file.handle, file.buffer.data(), file.buffer.size())
                  : platform::writeAt(file.handle, file.position, file.buffer.data(), file.buffer.size());
  if (error == 0) {
    file.position += file.buffer.size();
    if (file.position > file.length) file.length = file.position;
  } else {
    (void)platform::truncateFile(file.handle, file.length > file.position ? file.length : file.position);
  }
  file.buffer.clear();
  return error;
}

void track(TextFile& file) { openTextFiles().push_back(&file); }

// "File already open" when the same file is open in this run already.
void refuseIfOpen(const std::string& path, Site site) {
  std::uint64_t device = 0, inode = 0;
  if (platform::fileIdentity(path, device, inode) != 0) return;
  for (TextFile* other : openTextFiles()) {
    if (other->device == device && other->inode == inode)
      failRun(ErrorNumber::FileAlreadyOpen, site, fileCause(path, "already open in this run"));
  }
}

[[noreturn]] void failNotOpen(const TextFile& file, Site site) {
  failRun(ErrorNumber::BadFileNameOrNumber, site, fileCause(file.path, "the file is not open"));
}

// A write to a file open for reading, or a read from one open for writing.
void refuseMode(const TextFile& file, bool reading, Site site) {
  if ((file.mode == TextMode::Reading) == reading) return;
  failRun(ErrorNumber::BadFileMode, site,
          fileCause(file.path, reading ? "open for writing, not for reading" : "open for reading, not for writing"));
}

void remember(TextFile& file, const std::string& identityPath) {
  (void)platform::fileIdentity(identityPath, file.device, file.inode);
}

// Reads the next chunk of a file open for reading; false at its end.
bool fillBuffer(TextFile& file, Site site) {
  if (file.bufferStart < file.buffer.size()) return true;
  if (file.position >= file.length) return false;
  file.buffer.resize(kChunk);
  std::size_t got = 0;
  if (int error = platform::readAt(file.handle, file.position, file.buffer.data(), kChunk, got))
    failRunErrno(error, file.path, site);
  file.buffer.resize(got);
  file.bufferStart = 0;
  file.position += got;
  if (got == 0) file.length = file.position;
  return got > 0;
}

}  // namespace

// A file that was never closed: a run cut short, on its way to the report.
// Appended lines are kept; a replacement that was never finished is thrown
// away, so the old file stays whole.
TextFile::~TextFile() {
  if (!handle.isOpen()) return;
  if (mode == TextMode::Appending) (void)flushBuffer(*this);
  if (mode == TextMode::Writing) platform::discardReplacement(handle);
  else (void)platform::closeFile(handle);
  forget(*this);
}

void openTextForReading(TextFile& file, const std::string& path, Site site) {
  platform::OpenRequest request;
  request.access = platform::Access::ReadOnly;
  if (int error = platform::openFile(path, request, file.handle)) failRunErrno(error, path, site);
  file.mode = TextMode::Reading;
  file.path = path;
  file.position = 0;
  file.buffer.clear();
  file.bufferStart = 0;
  file.atCtrlZ = false;
  if (int error = platform::fileLength(file.handle, file.length)) failRunErrno(error, path, site);
  remember(file, path);
  track(file);
}

void openTextForWriting(TextFile& file, const std::string& path, Site site, LinkInPlace link) {
  refuseIfOpen(path, site);
  const bool replaceLink = link == LinkInPlace::Replaced && platform::isSymbolicLink(path);
  // The opening itself: creates a missing file and tells a read-only file or
  // a missing folder at once, as opening for writing always did. A link
  // that is to be replaced is not opened: nothing is made or looked at
  // where it leads.
  if (!replaceLink) {
    platform::FileHandle probe;
    platform::OpenRequest request;
    request.access = platform::Access::WriteOnly;
    request.create = true;
    if (int error = platform::openFile(path, request, probe)) failRunErrno(error, path, site);
    (void)platform::closeFile(probe);
  }
  std::string target = link == LinkInPlace::Followed ? platform::followLinks(path) : platform::resolvePath(path);
  if (int error = platform::openReplacement(target, file.handle)) failRunErrno(error, target, site);
  file.mode = TextMode::Writing;
  file.path = target;  // a failure names the file being replaced, not its scratch copy
  file.targetPath = target;
  file.position = 0;
  file.length = 0;
  file.buffer.clear();
  remember(file, target);
  track(file);
}

void refuseAppendingThroughLink(const std::string& path, Site site) {
  if (!platform::isSymbolicLink(path)) return;
  failRun(ErrorNumber::PathFileAccessError, site,
          fileCause(path, "is a symbolic link; Kartuvo appends to no file through one"));
}

void openTextForAppending(TextFile& file, const std::string& path, Site site) {
  refuseIfOpen(path, site);
  platform::OpenRequest request;
  request.access = platform::Access::ReadWrite;
  request.create = true;
  request.append = true;
  request.noLink = true;
  if (int error = platform::openFile(path, request, file.handle)) {
    if (error == ELOOP) refuseAppendingThroughLink(path, site);
    failRunErrno(error, path, site);
  }
  file.mode = TextMode::Appending;
  file.path = path;
  file.buffer.clear();
  std::uint64_t length = 0;
  if (int error = platform::fileLength(file.handle, length)) failRunErrno(error, path, site);
  // End-of-file marks that end the file (one, or a run of them padding its
  // last 128 bytes) are where the old text stops, and the new text takes
  // their place. A Ctrl-Z with any other byte after it is part of the text
  // (a name may hold one), so no line before the end is ever written over.
  std::uint64_t from = length > kAppendSearch ? length - kAppendSearch : 0;
  std::string tail(static_cast<std::size_t>(length - from), '\0');
  std::size_t got = 0;
  if (int error = platform::readAt(file.handle, from, tail.data(), tail.size(), got))
    failRunErrno(error, path, site);
  std::size_t keep = got;
  while (keep > 0 && static_cast<unsigned char>(tail[keep - 1]) == kCtrlZ) --keep;
  if (keep < got) {
    length = from + keep;
    if (int error = platform::truncateFile(file.handle, length)) failRunErrno(error, path, site);
  }
  file.position = length;
  file.length = length;
  remember(file, path);
  track(file);
}

void closeText(TextFile& file, Site site) {
  if (!file.handle.isOpen()) failNotOpen(file, site);
  if (file.mode != TextMode::Reading) {
    if (int error = flushBuffer(file)) failRunErrno(error, file.path, site);
  }
  forget(file);
  if (file.mode == TextMode::Writing) {
    if (int error = platform::placeReplacement(file.handle, file.targetPath))
      failRunErrno(error, file.targetPath, site);
  } else if (int error = platform::closeFile(file.handle)) {
    failRunErrno(error, file.path, site);
  }
  file.buffer.clear();
}

void writeTextLine(TextFile& file, const std::string& text, Site site) {
  if (!file.handle.isOpen()) failNotOpen(file, site);
  refuseMode(file, false, site);
  file.buffer += text;
  file.buffer += "\r\n";
  if (file.buffer.size() >= kChunk) {
    if (int error = flushBuffer(file)) failRunErrno(error, file.path, site);
  }
}

void flushText(TextFile& file, Site site) {
  if (!file.handle.isOpen()) failNotOpen(file, site);
  refuseMode(file, false, site);
  if (int error = flushBuffer(file)) failRunErrno(error, file.path, site);
}

std::uint64_t appendedLength(const TextFile& file) { return file.length + file.buffer.size(); }

int writeAppendedText(TextFile& file) {
  if (file.mode != TextMode::Appending || !file.handle.isOpen()) return EBADF;
  return flushBuffer(file);
}

int syncAppendedText(TextFile& file) {
  if (file.mode != TextMode::Appending || !file.handle.isOpen()) return EBADF;
  if (int error = flushBuffer(file)) return error;
  return platform::syncFileData(file.handle);
}

int cutAppendedText(TextFile& file, std::uint64_t length) {
  if (file.mode != TextMode::Appending || !file.handle.isOpen()) return EBADF;
  file.buffer.clear();
  if (length >= file.length) return 0;
  if (int error = platform::truncateFile(file.handle, length)) return error;
  file.length = length;
  if (file.position > length) file.position = length;
  return platform::syncFileData(file.handle);
}

bool atEndOfFile(TextFile& file, Site site) {
  if (!file.handle.isOpen()) failNotOpen(file, site);
  refuseMode(file, true, site);
  if (file.atCtrlZ) return true;
  if (!fillBuffer(file, site)) return true;
  return static_cast<unsigned char>(file.buffer[file.bufferStart]) == kCtrlZ;
}

namespace {

// The next line by the line rules; it stops early, the rest of the line
// left unread, once it keeps `longest` bytes or has looked at `farthest`.
std::string readLine(TextFile& file, Site site, std::size_t longest, std::uint64_t farthest) {
  if (atEndOfFile(file, site))
    failRun(ErrorNumber::InputPastEndOfFile, site, fileCause(file.path, "end of file before the line to be read"));
  std::string line;
  bool afterLoneLf = false;  // a CR right after a lone LF stays in the line
  for (std::uint64_t looked = 0; line.size() < longest && looked < farthest && fillBuffer(file, site); ++looked) {
    unsigned char byte = static_cast<unsigned char>(file.buffer[file.bufferStart]);
    if (byte == kCtrlZ) {
      file.atCtrlZ = true;
      break;
    }
    ++file.bufferStart;
    if (byte == '\r' && !afterLoneLf) {
      if (fillBuffer(file, site) && file.buffer[file.bufferStart] == '\n') ++file.bufferStart;
      break;
    }
    if (byte == 0) continue;
    afterLoneLf = byte == '\n';
    line += static_cast<char>(byte);
  }
  return line;
}

}  // namespace

std::string readTextLine(TextFile& file, Site site) {
  return readLine(file, site, std::string::npos, UINT64_MAX);
}

std::string readTextLineStart(TextFile& file, std::size_t longest, Site site) {
  return readLine(file, site, longest, kChunk);
}

}  // namespace kartuvo

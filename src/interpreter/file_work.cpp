// The file work the native commands share (file_work.h), built on the file
// layer alone.
#include <cstring>

#include "ascii.h"
#include "file_work.h"
#include "files.h"

namespace kartuvo::platform {

namespace {

// Files are read in pieces of 65536 bytes, so memory use does not grow with their size.
constexpr std::size_t kChunk = 1 << 16;

}  // namespace

// The target is noted only once the replacement is open, because the destructor of NewFile takes a
// non-empty target as the sign that there is something to discard.
int openNewFileBeside(const std::string& target, NewFile& file) {
  if (int error = openReplacement(target, file.handle)) return error;
  file.target = target;
  return 0;
}

// Marked as placed even on an error: the replacement is gone by then, and the destructor must not
// discard it a second time.
int placeNewFile(NewFile& file) {
  int error = placeReplacement(file.handle, file.target);
  file.placed = true;
  return error;
}

int refuseUnwritable(const std::string& target) {
  PathKind kind = PathKind::Missing;
  if (int error = pathKind(target, kind)) return error;
  if (kind == PathKind::Missing) return 0;
  FileHandle probe;
  OpenRequest request;
  request.access = Access::WriteOnly;
  return openFile(target, request, probe);
}

// Goes on by what was really read, until a read gives nothing: 100000 bytes take reads of 65536,
// 34464 and 0. Nothing is flushed here; moveAcrossFileSystems does that afterwards.
int copyBytes(const FileHandle& from, const FileHandle& to) {
  std::string buffer(kChunk, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (int error = readAt(from, offset, buffer.data(), buffer.size(), got)) return error;
    if (got == 0) return 0;
    if (int error = writeAt(to, offset, buffer.data(), got)) return error;
    offset += got;
  }
}

int openForReading(const std::string& path, FileHandle& handle) {
  OpenRequest request;
  request.access = Access::ReadOnly;
  return openFile(path, request, handle);
}

// The return value reports failures only. Files that differ give 0 with `same` false, so a caller
// has to check both.
int compareContents(const std::string& first, const std::string& second, bool& same) {
  same = false;
  FileHandle a, b;
  if (int error = openForReading(first, a)) return error;
  if (int error = openForReading(second, b)) return error;
  std::uint64_t lengthA = 0, lengthB = 0;
  if (int error = fileLength(a, lengthA)) return error;
  if (int error = fileLength(b, lengthB)) return error;
  // Different lengths settle it without reading any contents.
  if (lengthA != lengthB) return 0;
  std::string bufferA(kChunk, '\0'), bufferB(kChunk, '\0');
  for (std::uint64_t offset = 0;;) {
    std::size_t gotA = 0, gotB = 0;
    if (int error = readAt(a, offset, bufferA.data(), kChunk, gotA)) return error;
    if (int error = readAt(b, offset, bufferB.data(), kChunk, gotB)) return error;
    if (gotA != gotB || std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0) return 0;
    if (gotA == 0) break;
    offset += gotA;
  }
  same = true;
  return 0;
}

bool endsWithRomExtension(const std::string& name) {
  // The length check comes first because size() - 4 would wrap around for a shorter name.
  return name.size() >= 4 && equalIgnoringCase(std::string_view(name).substr(name.size() - 4), ".rom");
}

}  // namespace kartuvo::platform

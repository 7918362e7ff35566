// Whole-image identity: the SHA-1 and CRC-32 of every byte of a file and its
// size, the three that ROM managers and the MSX software database know an
// image by. Both digests come from one read of the file: each chunk read is
// given to SHA-1 (libgcrypt, with the processor's SHA extensions where it has
// them) and to CRC-32 (zlib's, the one of ROM-manager DAT files) while it is
// still in the cache.
//
// The file is read through readAt of files.h, so the fault plan of a test
// sees every read. Like the other file operations these return 0 or the errno
// of the failure; they never print and never end the run, so each caller
// reports a failure with its own location code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "files.h"

namespace kartuvo::platform {

struct ImageHash {
  std::array<std::uint8_t, 20> sha1{};
  std::uint32_t crc32 = 0;
  std::uint64_t size = 0;  // the bytes hashed

  friend bool operator==(const ImageHash&, const ImageHash&) = default;
};

// The bytes read at a time: small enough to stay in the processor's cache
// between the two digests (64 KiB to 1 MiB hash equally fast), and as large
// as the largest plain MSX cartridge, so most images take one read.
inline constexpr std::size_t kHashChunk = 1 << 18;

// Hashes `file` from its first byte to its end. When `head` is not empty it
// also gets the file's first head.size() bytes (zero bytes past the end of a
// shorter file), so that a caller that needs a sample of the start, as the
// signature does, reads the file only once.
[[nodiscard]] int hashFile(const FileHandle& file, ImageHash& out, std::span<std::uint8_t> head = {});
// Opens `path` for reading (looked up as openFile does), hashes it and
// closes it. A missing file is ENOENT.
[[nodiscard]] int hashPath(const std::string& path, ImageHash& out, std::span<std::uint8_t> head = {});
// The same digests of bytes in memory.
ImageHash hashBytes(const void* data, std::size_t size);

}  // namespace kartuvo::platform

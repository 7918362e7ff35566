#include "image_hash.h"

#include <gcrypt.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace kartuvo::platform {

namespace {

// libgcrypt wants its version asked for before its first use (that sets
// it up) and its set-up finished; the program keeps no secrets, so no locked
// secure memory. Every version the library's soname has had does what this
// file asks of it, so no least version is asked for.
void prepareGcrypt() {
  static const bool ready = [] {
    (void)gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

// Both digests under way, fed chunk by chunk.
struct Digests {
  gcry_md_hd_t sha1 = nullptr;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t size = 0;

  Digests() {
    prepareGcrypt();
    // Opening a SHA-1 context fails only for want of memory.
    if (gcry_md_open(&sha1, GCRY_MD_SHA1, 0) != 0) throw std::bad_alloc();
  }
  Digests(const Digests&) = delete;
  Digests& operator=(const Digests&) = delete;
  ~Digests() { gcry_md_close(sha1); }

  void add(const std::uint8_t* bytes, std::size_t count) {
    gcry_md_write(sha1, bytes, count);
    crc = crc32_z(crc, bytes, count);
    size += count;
  }

  ImageHash result() const {
    ImageHash hash;
    std::memcpy(hash.sha1.data(), gcry_md_read(sha1, GCRY_MD_SHA1), hash.sha1.size());
    hash.crc32 = static_cast<std::uint32_t>(crc);
    hash.size = size;
    return hash;
  }
};

// One buffer for the whole run: a fresh one per file would cost the system
// an allocation and its page faults for every image.
std::uint8_t* chunkBuffer() {
  static const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kHashChunk]);
  return buffer.get();
}

}  // namespace

int hashFile(const FileHandle& file, ImageHash& out, std::span<std::uint8_t> head) {
  Digests digests;
  std::uint8_t* buffer = chunkBuffer();
  std::fill(head.begin(), head.end(), std::uint8_t{0});
  for (;;) {
    std::size_t got = 0;
    if (int error = readAt(file, digests.size, buffer, kHashChunk, got)) return error;
    if (got == 0) break;
    if (digests.size < head.size()) {
      std::size_t take = std::min<std::uint64_t>(got, head.size() - digests.size);
      std::memcpy(head.data() + digests.size, buffer, take);
    }
    digests.add(buffer, got);
    // readAt stops short only at the end of the file: no read is spent on
    // learning that nothing follows.
    if (got < kHashChunk) break;
  }
  out = digests.result();
  return 0;
}

int hashPath(const std::string& path, ImageHash& out, std::span<std::uint8_t> head) {
  FileHandle file;
  OpenRequest request;
  request.access = Access::ReadOnly;
  if (int error = openFile(path, request, file)) return error;
  if (int error = hashFile(file, out, head)) return error;
  return closeFile(file);
}

ImageHash hashBytes(const void* data, std::size_t size) {
  Digests digests;
  digests.add(static_cast<const std::uint8_t*>(data), size);
  return digests.result();
}

}  // namespace kartuvo::platform

// Whole-file SHA-1 and CRC-32 against the published values of the standard
// test vectors, files that end on a chunk's edge or just past it, the head
// sample taken from the same read, and a read that fails.
#include "image_hash.h"
#include "fault_plan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace kartuvo::platform {
namespace {

using kartuvo::testing::TempDir;

std::string hexOf(const std::array<std::uint8_t, 20>& sha1) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : sha1) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

struct Vector {
  const char* what;
  std::string bytes;
  const char* sha1;
  std::uint32_t crc32;
};

// SHA-1 from FIPS 180 and RFC 3174, CRC-32 the check values of the
// catalogue of CRCs (CRC-32/ISO-HDLC, the one of zlib and of ZIP).
std::vector<Vector> standardVectors() {
  return {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709", 0x00000000},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d", 0x352441c2},
      {"check string", "123456789", "f7c3bc1d808e04732adf679965ccc34ca7ae3441", 0xcbf43926},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1", 0x171a3f5f},
      {"million a", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f", 0xdc25bfbc},
  };
}

TEST(ImageHash, StandardVectorsInMemory) {
  for (const Vector& v : standardVectors()) {
    SCOPED_TRACE(v.what);
    ImageHash hash = hashBytes(v.bytes.data(), v.bytes.size());
    EXPECT_EQ(hexOf(hash.sha1), v.sha1);
    EXPECT_EQ(hash.crc32, v.crc32);
    EXPECT_EQ(hash.size, v.bytes.size());
  }
}

TEST(ImageHash, StandardVectorsAsFiles) {
  TempDir dir;
  for (const Vector& v : standardVectors()) {
    SCOPED_TRACE(v.what);
    dir.write("image.rom", v.bytes);
    ImageHash hash;
    ASSERT_EQ(hashPath(dir.at("image.rom"), hash), 0);
    EXPECT_EQ(hexOf(hash.sha1), v.sha1);
    EXPECT_EQ(hash.crc32, v.crc32);
    EXPECT_EQ(hash.size, v.bytes.size());
  }
}

// Bytes that differ from one chunk to the next, so that a chunk read twice
// or left out changes the digests.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// A file read in several chunks has the digests of its bytes in one piece.
TEST(ImageHash, FilesAroundTheChunkSize) {
  TempDir dir;
  for (std::size_t size : {kHashChunk - 1, kHashChunk, kHashChunk + 1, 3 * kHashChunk + 17}) {
    SCOPED_TRACE(size);
    std::string bytes = patterned(size);
    dir.write("image.rom", bytes);
    ImageHash hash;
    ASSERT_EQ(hashPath(dir.at("image.rom"), hash), 0);
    EXPECT_EQ(hash, hashBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(hash.size, size);
  }
}

// The million 'a' as a file of several chunks gives the published value.
TEST(ImageHash, MillionAInChunks) {
  static_assert(kHashChunk < 1000000, "the file must take more than one chunk");
  TempDir dir;
  dir.write("image.rom", std::string(1000000, 'a'));
  ImageHash hash;
  ASSERT_EQ(hashPath(dir.at("image.rom"), hash), 0);
  EXPECT_EQ(hexOf(hash.sha1), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(hash.crc32, 0xdc25bfbcu);
}

// The start of the file comes back from the same read, zero bytes past the
// end of a shorter file, across a chunk's edge for a longer head.
TEST(ImageHash, HeadComesFromTheSameRead) {
  TempDir dir;
  struct Case {
    std::size_t fileSize;
    std::size_t headSize;
  } cases[] = {{8207, 8207}, {100, 8207}, {0, 16}, {kHashChunk + 10, kHashChunk + 5}, {kHashChunk + 10, kHashChunk + 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileSize) + " bytes, head " + std::to_string(c.headSize));
    std::string bytes = patterned(c.fileSize);
    dir.write("image.rom", bytes);
    std::vector<std::uint8_t> head(c.headSize, 0xEE);
    ImageHash hash;
    ASSERT_EQ(hashPath(dir.at("image.rom"), hash, head), 0);
    std::vector<std::uint8_t> expected(c.headSize, 0);
    for (std::size_t i = 0; i < c.headSize && i < c.fileSize; ++i) expected[i] = static_cast<std::uint8_t>(bytes[i]);
    EXPECT_EQ(head, expected);
    EXPECT_EQ(hash, hashBytes(bytes.data(), bytes.size()));
  }
}

TEST(ImageHash, MissingFileIsNoSuchFile) {
  TempDir dir;
  ImageHash hash;
  EXPECT_EQ(hashPath(dir.at("none.rom"), hash), ENOENT);
}

// A read the file layer fails is the hash's failure, at whichever chunk.
TEST(ImageHash, FailedReadIsReported) {
  TempDir dir;
  dir.write("image.rom", patterned(2 * kHashChunk + 1));
  for (int nth : {1, 2, 3}) {
    SCOPED_TRACE(nth);
    FaultRule rule;
    rule.op = FileOp::Read;
    rule.pathPart = "image.rom";
    rule.nth = nth;
    rule.error = EIO;
    setFaultPlan({rule});
    ImageHash hash;
    int error = hashPath(dir.at("image.rom"), hash);
    setFaultPlan({});
    EXPECT_EQ(error, EIO);
  }
}

}  // namespace
}  // namespace kartuvo::platform

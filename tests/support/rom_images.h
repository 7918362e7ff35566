// What the tests of the INBOX commands share, in the process and end to
// end: image files with known contents, their signatures worked out here
// from the sampling rule, database records and hash lines, and the screen
// of the scan.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <string>

#include "image_hash.h"
#include "support/e2e.h"

namespace kartuvo::testing {

// The listing shows each image's time; every test image gets this one.
inline constexpr std::int64_t kImageTime = 976568700;  // 2000-12-11 21:05:00 UTC

// `size` bytes that differ from image to image: byte i of image `seed`.
inline std::string imageBytes(std::size_t size, unsigned seed) {
  std::string image(size, '\0');
  std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    image[i] = static_cast<char>(state >> 24);
  }
  return image;
}

// Sample k: the image's bytes from offset o on, at most 16, then zero bytes.
inline std::string signatureOf(const std::string& image) {
  std::string signature;
  for (std::size_t offset : {255u, 1023u, 2047u, 8191u}) {
    std::string sample = offset < image.size() ? image.substr(offset, 16) : "";
    sample.resize(16, '\0');
    signature += sample;
  }
  return signature;
}

inline std::string record(const std::string& signature, const std::string& name) {
  return signature + nameField(name);
}

// An image of `size` bytes (at least 8,207) whose four samples are the
// given signature: the image of a record whose signature was made up.
inline std::string imageWithSignature(std::size_t size, unsigned seed, const std::string& signature) {
  std::string image = imageBytes(size, seed);
  std::size_t k = 0;
  for (std::size_t offset : {255u, 1023u, 2047u, 8191u}) image.replace(offset, 16, signature.substr(16 * k++, 16));
  return image;
}

// The line of system/hashes.txt that pairs the record (signature, name)
// with the image's bytes.
inline std::string hashLine(const std::string& image, const std::string& signature, const std::string& name) {
  return hashFileLine(image, signature, nameField(name));
}

// The line of system/hashes.txt of a record named `name` whose image is `image`.
inline std::string hashLine(const std::string& image, const std::string& name) {
  return hashFileLine(image, signatureOf(image), nameField(name));
}

// An image file in inbox/ with the fixed time, so the listing is known.
inline void putImage(const TempDir& dir, const std::string& fileName, const std::string& bytes) {
  dir.makeFolder("inbox");
  dir.write("inbox/" + fileName, bytes);
  utimbuf times{static_cast<time_t>(kImageTime), static_cast<time_t>(kImageTime)};
  ::utime(dir.at("inbox/" + fileName).c_str(), &times);
}

// The screen of the scan up to the found count.
inline std::string scanScreen(bool english, unsigned records, unsigned found) {
  std::string count = " " + std::to_string(records) + " ";
  std::string dots(found, '.');
  std::string foundLine = " " + std::to_string(found) + " ROMS\n";
  if (english)
    return "Opening database ...\nROMS on database:" + count +
           "\nScanning INBOX folder ...\nMaking database with ROMS to analitze\n" + dots + " Ok\nFound" +
           foundLine;
  return "Abriendo la base de datos ...\nROMS en la base de datos:" + count +
         "\nExplorando el directorio INBOX ...\nCreando base de datos con las ROMS a analizar\n" + dots +
         " Ok\nEncontradas" + foundLine;
}

}  // namespace kartuvo::testing

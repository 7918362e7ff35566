// Shared pieces of the INBOX end-to-end tests: image files with known
// contents, their signatures worked out here from the sampling rule, database
// records, and the screens every INBOX run shows.
#pragma once

#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// The closing summary that ends every normal run.
// (with LF line ends, like the other pieces here).
inline std::string closingSummary(bool english, unsigned records) {
  return lf(testing::closingSummary(std::string(english ? "ROMS on database:" : "ROMS en la base de datos:") +
                                    " " + std::to_string(records) + " "));
}

// The lines of the image list for these short base names.
inline std::string imageList(const std::vector<std::string>& shortNames) {
  std::string list;
  for (const std::string& name : shortNames) {
    std::string line = name;
    line.resize(8, ' ');
    list += line + "\r\n";
  }
  return list;
}

// One image as the listing shows it.
struct Listed {
  std::string shortName;
  std::string realName;
  std::size_t size = 0;
};

// system/temp.txt for these images, all with the time kImageTime (the runs
// get TZ=UTC, so it shows as 12-11-00  9:05p).
inline std::string listingText(const std::vector<Listed>& images) {
  std::string text = " Volume in drive C has no label\r\n Directory of inbox\r\n\r\n";
  std::size_t total = 0;
  char line[512];
  for (const Listed& image : images) {
    std::snprintf(line, sizeof line, "%-8s ROM %12zu 12-11-00  9:05p %s\r\n", image.shortName.c_str(),
                  image.size, image.realName.c_str());
    text += line;
    total += image.size;
  }
  std::snprintf(line, sizeof line, "%9zu file(s) %14zu bytes\r\n", images.size(), total);
  return text + line;
}

// The files of a catalogue folder after a scan: the language file, the
// database and the two scratch files. Tests add inbox/, know/ and the rest.
inline std::map<std::string, std::string> catalogueFiles(bool english, const std::string& database,
                                                        const std::string& listing,
                                                        const std::string& images) {
  return {{"system/", ""},
          {"system/lang.dat", english ? "ENGLISH\r\n" : "SPANISH\r\n"},
          {"system/msx.dat", database},
          {"system/temp.txt", listing},
          {"system/roms.txt", images}};
}

// The environment of every INBOX run: the listing's times in UTC.
inline RunOptions inboxOptions(const std::string& input = "") {
  RunOptions options;
  options.input = input;
  options.env["TZ"] = "UTC";
  return options;
}

}  // namespace kartuvo::testing

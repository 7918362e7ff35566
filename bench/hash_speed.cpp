// The speed of whole-image hashing: the program's own hashFile (SHA-1 and
// CRC-32 in one read of the file) over one file, on one core, with the file
// in the page cache (one unmeasured round reads it in first).
//
//   kartuvo_hash_speed FILE [ROUNDS]
//
// Prints the file's SHA-1, CRC-32 and size on the first line, then the
// median and the best speed of ROUNDS rounds (5 unless given), MB = 10^6
// bytes. Built for Windows as well, where the first line checks the digests
// of the .exe against those of the Linux build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "image_hash.h"

namespace {

using kartuvo::platform::ImageHash;

int hashOnce(const std::string& path, ImageHash& hash) {
  if (int error = kartuvo::platform::hashPath(path, hash)) {
    std::fprintf(stderr, "kartuvo_hash_speed: %s: %s\n", path.c_str(), kartuvo::platform::errorText(error).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: kartuvo_hash_speed FILE [ROUNDS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc == 3 ? std::atoi(argv[2]) : 5;
  ImageHash hash;
  if (hashOnce(path, hash)) return 1;
  for (std::uint8_t byte : hash.sha1) std::printf("%02x", byte);
  std::printf(" %08x %llu\n", static_cast<unsigned>(hash.crc32), static_cast<unsigned long long>(hash.size));
  if (rounds <= 0 || hash.size == 0) return 0;
  std::vector<double> speeds;
  for (int round = 0; round < rounds; ++round) {
    ImageHash again;
    auto start = std::chrono::steady_clock::now();
    if (hashOnce(path, again)) return 1;
    std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (!(again == hash)) {
      std::fprintf(stderr, "kartuvo_hash_speed: %s: the digests changed between rounds\n", path.c_str());
      return 1;
    }
    speeds.push_back(static_cast<double>(hash.size) / seconds.count() / 1e6);
  }
  std::sort(speeds.begin(), speeds.end());
  std::printf("one read, SHA-1 and CRC-32: median %.0f MB/s, best %.0f MB/s, %d rounds\n", speeds[speeds.size() / 2],
              speeds.back(), rounds);
  return 0;
}

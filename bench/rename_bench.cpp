// Helper of rename_bench.sh.
//
//   rename_bench make DIR COUNT SIZE   a catalogue folder: COUNT images of SIZE
//                                      bytes in DIR/inbox, a record for each in
//                                      DIR/system/msx.dat, an empty DIR/know
//   rename_bench bare DIR              the bare file work of moving them: for
//                                      each image of DIR/inbox open it, read
//                                      the four 16-byte samples, close it and
//                                      rename it into DIR/know
//
// Only POSIX calls, so the bare loop costs what the file system costs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a folder of images with matching records, or moves such images one by one with as little
// work as possible. make derives each image from its number, so the same arguments give the same
// folder. bare never opens the catalogue: it reads the samples as a matching program would, but
// keeps each file's own name. Since bare empties the inbox, it needs a newly made folder for each
// timing.
constexpr long kSampleOffsets[4] = {255, 1023, 2047, 8191};

[[noreturn]] void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void writeAll(int fd, const void* data, std::size_t size, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    // Partial writes continue from where they stopped; 0 or an error ends the program, so a file
    // is never silently left short.
    if (n <= 0) die(path);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) die(path);
  writeAll(fd, bytes.data(), bytes.size(), path);
  ::close(fd);
}

void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) die(path);
}

// Distinct contents for every image: a xorshift stream seeded by its number.
std::string imageBytes(std::uint32_t number, std::size_t size) {
  // An odd multiplier maps different image numbers to different start states, so the streams don't
  // begin alike.
  std::uint64_t state = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(number) * 0xBF58476D1CE4E5B9ull);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<char>(state >> 56);
  }
  return bytes;
}

std::string signatureOf(const std::string& image) {
  std::string signature(64, '\0');
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 16; ++i) {
      std::size_t at = static_cast<std::size_t>(kSampleOffsets[k] + i);
      // Positions beyond a small image stay zero. With SIZE 8192 the last sample has one byte, at
      // offset 8191, and 15 zeros.
      if (at < image.size()) signature[k * 16 + i] = image[at];
    }
  }
  return signature;
}

int make(const std::string& dir, std::uint32_t count, std::size_t size) {
  makeFolder(dir);
  makeFolder(dir + "/system");
  makeFolder(dir + "/inbox");
  makeFolder(dir + "/know");
  writeFile(dir + "/system/lang.dat", "ENGLISH\r\n");
  std::string database;
  database.reserve(static_cast<std::size_t>(count) * 112);
  char name[64];
  // Only one image is held in memory at a time, while the records gather in database and are
  // written once at the end.
  for (std::uint32_t n = 1; n <= count; ++n) {
    std::string image = imageBytes(n, size);
    std::snprintf(name, sizeof name, "r%07u.rom", n);
    writeFile(dir + "/inbox/" + name, image);
    // Reuses the buffer, so the image has to be written under its file name before this line.
    std::snprintf(name, sizeof name, "Bench_Game_%06u~Disk~", n);
    std::string field(name);
    // The name is padded to 48 bytes; with the 64 of the signature this gives the 112 that were
    // reserved.
    field.resize(48, ' ');
    database += signatureOf(image);
    database += field;
  }
  writeFile(dir + "/system/msx.dat", database);
  return 0;
}

int bare(const std::string& dir) {
  std::string inbox = dir + "/inbox";
  std::vector<std::string> names;
  DIR* folder = ::opendir(inbox.c_str());
  if (!folder) die(inbox);
  // Names are collected first and files moved afterwards, because renaming entries out of a folder
  // while reading it could disturb the walk. The dot test also drops "." and "..".
  while (dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  unsigned char sample[16];
  std::uint64_t check = 0;
  for (const std::string& name : names) {
    std::string from = inbox + "/" + name;
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die(from);
    for (long offset : kSampleOffsets) {
      // pread takes the offset itself, which saves a seek for each sample. Near the end of an
      // image it returns fewer bytes, and only those are summed.
      ssize_t got = ::pread(fd, sample, sizeof sample, offset);
      if (got < 0) die(from);
      // The sum makes use of the bytes read and is printed at the end; equal image sets give the
      // same value in whatever order they are visited.
      for (ssize_t i = 0; i < got; ++i) check += sample[i];
    }
    ::close(fd);
    std::string to = dir + "/know/" + name;
    // inbox and know have to be on the same file system, because rename moves the entry without
    // copying data.
    if (::rename(from.c_str(), to.c_str()) != 0) die(to);
  }
  // Goes to standard error, leaving standard output empty.
  std::fprintf(stderr, "bare: %zu images moved (check %llu)\n", names.size(),
               static_cast<unsigned long long>(check));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "make") == 0)
    return make(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                static_cast<std::size_t>(std::strtoul(argv[4], nullptr, 10)));
  if (argc == 3 && std::strcmp(argv[1], "bare") == 0) return bare(argv[2]);
  std::fprintf(stderr, "usage: rename_bench make DIR COUNT SIZE | rename_bench bare DIR\n");
  return 2;
}

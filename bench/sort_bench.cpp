// Helper of sort_bench.sh.
//
//   sort_bench make DIR COUNT NAMES   a catalogue folder (English) whose
//                                     system/msx.dat holds COUNT records in a
//                                     shuffled order; NAMES distinct names
//                                     (COUNT for all different), each record
//                                     with its own signature
//   sort_bench check DIR COUNT        exit 0 when DIR/system/msx.dat holds
//                                     COUNT records in ascending name order
//                                     and every signature once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// make writes a shuffled catalogue, and check reads it back after some other program has sorted
// it. The two share no list of what was written: signature can rebuild all 64 bytes from a
// record's number, so check needs only COUNT. Both must be given the same COUNT, and
// DIR/system/msx.dat is the only file that passes between them.
constexpr std::size_t kRecord = 112;

[[noreturn]] void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) die(path);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) die(path);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Reads until the end is reached and needs no size in advance; an empty file gives an empty
// string.
std::string readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) die(path);
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) die(path);
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The signature of record number k: its number in the first bytes, the rest
// filled from it.
std::string signature(std::uint32_t k) {
  std::string bytes(64, '\0');
  std::memcpy(bytes.data(), &k, sizeof k);
  // Depends on k and the position alone, so check can compute it again. For k = 1, byte 4 is 131 +
  // 28 = 159.
  for (std::size_t i = sizeof k; i < 64; ++i) bytes[i] = static_cast<char>((k * 131 + i * 7) & 0xFF);
  return bytes;
}

std::string trimmed(const std::string& field) {
  std::size_t first = field.find_first_not_of(' ');
  // A blank field gives an empty key, which sorts before all others.
  if (first == std::string::npos) return "";
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

int make(const std::string& dir, std::uint32_t count, std::uint32_t names) {
  ::mkdir(dir.c_str(), 0755);
  // If DIR itself couldn't be made, this call fails too, so its check covers both folders.
  if (::mkdir((dir + "/system").c_str(), 0755) != 0 && errno != EEXIST) die(dir + "/system");
  writeFile(dir + "/system/lang.dat", "ENGLISH\r\n");
  std::vector<std::uint32_t> order(count);
  for (std::uint32_t k = 0; k < count; ++k) order[k] = k;
  // With a fixed seed, the same build makes the same file for the same arguments.
  std::mt19937 random(20001211);
  std::shuffle(order.begin(), order.end(), random);
  std::string bytes;
  bytes.reserve(std::size_t{count} * kRecord);
  for (std::uint32_t k : order) {
    char name[49];
    // names must not be zero, as it is the divisor. With COUNT 6 and NAMES 3, records 0 and 3
    // share a name, as do 1 and 4, and 2 and 5. Zero padding makes byte order agree with numeric
    // order up to eight digits.
    std::snprintf(name, sizeof name, "Cartridge %08u", k % names);
    std::string field = name;
    field.resize(48, ' ');
    bytes += signature(k) + field;
  }
  writeFile(dir + "/system/msx.dat", bytes);
  return 0;
}

int check(const std::string& dir, std::uint32_t count) {
  std::string bytes = readFile(dir + "/system/msx.dat");
  // Tested first, so that the reads below stay inside the data.
  if (bytes.size() != std::size_t{count} * kRecord) {
    std::fprintf(stderr, "msx.dat holds %zu bytes, not %u records\n", bytes.size(), count);
    return 1;
  }
  std::vector<bool> seen(count, false);
  std::string previous;
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint32_t k;
    std::memcpy(&k, bytes.data() + n * kRecord, sizeof k);
    // The range test has to come before seen[k], which would otherwise be read out of bounds. As
    // count records must carry count different numbers below count, passing them all means that
    // none is lost or doubled.
    if (k >= count || seen[k] || bytes.compare(n * kRecord, 64, signature(k)) != 0) {
      std::fprintf(stderr, "record %u: unknown or repeated signature\n", n + 1);
      return 1;
    }
    seen[k] = true;
    std::string key = trimmed(bytes.substr(n * kRecord + 64, 48));
    // Equal neighbours pass, so records with the same name may stand in either order. The first
    // record has nothing before it to compare with.
    if (n > 0 && key < previous) {
      std::fprintf(stderr, "record %u is out of order\n", n + 1);
      return 1;
    }
    previous = key;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 5)
    return make(argv[2], static_cast<std::uint32_t>(std::atol(argv[3])), static_cast<std::uint32_t>(std::atol(argv[4])));
  // check returns 1 for a wrong catalogue, which a script can tell from the 2 of a wrong call.
  if (mode == "check" && argc == 4) return check(argv[2], static_cast<std::uint32_t>(std::atol(argv[3])));
  std::fprintf(stderr, "usage: sort_bench make DIR COUNT NAMES | check DIR COUNT\n");
  return 2;
}

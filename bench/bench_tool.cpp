// The helper program of bench/run: it makes the catalogue folder the bench
// works on, does each job's bare file work (the floor Kartuvo is measured
// against), measures a command and checks two results against each other.
//
//   bench_tool make DIR IMAGES RECORDS
//       DIR/inbox: IMAGES images of the MSX sizes 8 to 256 KiB, every other one
//         under a long file name, the rest under a short DOS name. Only their
//         first 16 KiB hold bytes (all four samples lie there); the rest is a
//         hole, so fresh copies of a large collection are cheap.
//       DIR/known.dat: RECORDS records in a shuffled order, one for each image
//         (as far as the records go) and the rest other names; every name distinct.
//       DIR/unknown.dat: RECORDS records none of the images matches.
//       DIR/add.txt: one answer per image, in the order -ADD asks for them.
//       DIR/edit.txt: a search text no name holds.
//       DIR/filed/: the images as -RENAME files them, under their records'
//         target file names, and DIR/hashes.txt: the line of each (for -CHECK).
//   bench_tool floor JOB DIR       the bare work of JOB (rename, add, list, edit,
//                                  sort, check, rename-hash) on the catalogue
//                                  folder DIR, answers on standard input
//   bench_tool measure [--pty] [--in FILE] DIR -- COMMAND ARGS...
//       runs COMMAND in DIR (standard output to /dev/null, or at a new
//       pseudo-terminal with --pty) and prints "wall cpu maxrss" (seconds,
//       seconds of user + system time, KiB of peak resident memory)
//   bench_tool check JOB DIR1 DIR2 exit 0 when both folders hold the same result
//
// The floor uses only plain POSIX calls, as few as the job allows.
#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <gcrypt.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A catalogue is a row of fixed 112-byte records without separators: 64 signature bytes, then a
// 48-byte name padded with spaces. The floors find record i by multiplication alone, so the three
// sizes must stay in step: kRecord = kSignature + kName.
constexpr std::size_t kRecord = 112;
constexpr std::size_t kSignature = 64;
constexpr std::size_t kName = 48;
// Four samples of 16 bytes each make up the 64-byte signature. The last one ends at 8191 + 16 =
// 8207, so in an 8 KiB image (8192 bytes) only its first byte exists and the other 15 count as
// zero.
constexpr off_t kSampleOffsets[4] = {255, 1023, 2047, 8191};
// This must stay at or above 8207, the end of the last sample. Otherwise larger images would have
// samples in the hole, and their signatures would become more alike.
constexpr std::size_t kFilledBytes = 16384;

// Ends the run with the system's reason for the failed call, so it has to be called before another
// call can change errno. fail below is for errors that have no errno.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench_tool: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_tool: %s\n", what.c_str());
  std::exit(1);
}

// write may take fewer bytes than offered, so the loop moves on by what was taken and offers the
// rest. An interrupted call is repeated, and other failures end the program under the given path.
void writeAll(int fd, const void* data, std::size_t size, const std::string& path) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) die(path);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

// One open, one fstat, one read, one close.
std::string readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die(path);
  struct stat st;
  if (::fstat(fd, &st) != 0) die(path);
  // The buffer gets the size fstat reports, so bytes appended to the file later are not read. If
  // the file turns out shorter, the read of 0 ends the loop and the resize below cuts the unused
  // tail.
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) die(path);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  ::close(fd);
  return bytes;
}

// Standard input may be a pipe, which has no size to ask for, so this reads blocks of up to 64 KiB
// until the end of the input. A read error also ends the loop, with what has come in so far.
std::string readAllInput() {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die(path);
  writeAll(fd, bytes.data(), bytes.size(), path);
  ::close(fd);
}

// A whole-file replacement done soundly: a new file, written once, flushed,
// renamed into place.
void replaceFile(const std::string& path, const std::string& bytes) {
  // The scratch file lies beside its target, which keeps both on one file system, as rename
  // requires. The flush comes before the rename so that the final name is not given to bytes still
  // waiting to reach the disk.
  std::string scratch = path + ".floor-new";
  int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die(scratch);
  writeAll(fd, bytes.data(), bytes.size(), scratch);
  if (::fsync(fd) != 0) die(scratch);
  ::close(fd);
  if (::rename(scratch.c_str(), path.c_str()) != 0) die(path);
}

void makeFolder(const std::string& path) {
  // An existing folder is accepted, so make can run again on the same DIR.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) die(path);
}

// ---------------------------------------------------------------- names

std::string trimmed(std::string_view field) {
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(field.substr(first, field.find_last_not_of(' ') - first + 1));
}

// Turns a stored name into the text shown in the log and the list. "_" becomes a space, and each
// "~" in turn opens or closes a bracket: "Cartridge_0000001~Konami~" becomes "Cartridge 0000001
// (Konami)".
std::string displayForm(std::string_view stored) {
  std::string shown;
  // An opening "~" grows from one character to two, and the 8 spare bytes take that growth for up
  // to eight pairs without a new allocation.
  shown.reserve(stored.size() + 8);
  bool open = false;
  for (char c : stored) {
    if (c == '_') {
      shown += ' ';
    } else if (c == '~') {
      shown += open ? ")" : " (";
      open = !open;
    } else {
      shown += c;
    }
  }
  return shown;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// The form in which -EDIT's search text and the names are compared: upper case, with space, "~"
// and "_" all equal. Trimming comes first, or the padding of a 48-byte field would turn into a
// tail of underscores.
std::string matchingForm(std::string_view text) {
  std::string m = trimmed(text);
  for (char& c : m) {
    c = upper(c);
    if (c == ' ' || c == '~') c = '_';
  }
  return m;
}

// Two names count as the same when their whole padded fields differ only in the case of ASCII
// letters. Unlike matchingForm it keeps space, "_" and "~" apart, and it does not trim, so both
// sides must be full 48-byte fields.
std::string sameNameKey(std::string_view field) {
  std::string key(field);
  for (char& c : key) c = upper(c);
  return key;
}

// The file name a stored name gets in know/ (the generated names hold only
// letters, digits, "_" and "~", which stay as they are).
std::string targetName(const std::string& stored) { return stored + ".rom"; }

// ---------------------------------------------------------------- hashes

// SHA-1 (libgcrypt) and CRC-32 (zlib) of a whole image, fed the same pieces.
struct WholeHash {
  unsigned char sha1[20];
  // Zero is the value crc32 starts from, and hashImage also reads a size of zero as "nothing read
  // yet". sha1 has no start value and holds a digest only once one of the two hash functions has
  // filled it.
  unsigned long crc = 0;
  std::uint64_t size = 0;
};

WholeHash hashOf(const void* data, std::size_t size) {
  WholeHash hash;
  gcry_md_hash_buffer(GCRY_MD_SHA1, hash.sha1, data, size);
  hash.crc = ::crc32(0L, static_cast<const Bytef*>(data), static_cast<uInt>(size));
  hash.size = size;
  return hash;
}

std::string hex(const void* data, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<const unsigned char*>(data)[i];
    // The high four bits come first, so the byte 0xAF gives "af".
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// A line of system/hashes.txt, as Kartuvo writes it.
std::string hashLine(const WholeHash& hash, std::string_view signature, std::string_view nameField) {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08lx", hash.crc);
  return hex(hash.sha1, 20) + "\t" + crc + "\t" + std::to_string(hash.size) + "\t" +
         hex(signature.data(), signature.size()) + "\t" + hex(nameField.data(), nameField.size()) + "\r\n";
}

// One open, reads of 256 KiB into one buffer, each given to both digests,
// one close: the whole image read once.
WholeHash hashImage(const std::string& path, std::string* head = nullptr) {
  // Static, so that the 256 KiB are allocated once and serve each later image too. For the same
  // reason two threads must not be in this function at once.
  static std::vector<unsigned char> buffer(1 << 18);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die(path);
  gcry_md_hd_t sha1;
  if (gcry_md_open(&sha1, GCRY_MD_SHA1, 0) != 0) fail("gcry_md_open");
  WholeHash hash;
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) die(path);
    if (got == 0) break;
    if (head && hash.size == 0) {
      head->assign(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
    }
    gcry_md_write(sha1, buffer.data(), static_cast<std::size_t>(got));
    // crc32 takes the value so far and carries on from it, so the result does not depend on how
    // the reads divide the file.
    hash.crc = ::crc32(hash.crc, buffer.data(), static_cast<uInt>(got));
    hash.size += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  // gcry_md_read finishes the digest and returns a pointer into the handle's own memory, so the 20
  // bytes must be copied out before the handle is closed.
  std::memcpy(hash.sha1, gcry_md_read(sha1, GCRY_MD_SHA1), 20);
  gcry_md_close(sha1);
  return hash;
}

// ---------------------------------------------------------------- make

constexpr std::size_t kSizes[] = {8, 16, 32, 48, 64, 128, 256};

// Even numbers give names of the 8.3 kind such as "G0000002.ROM", odd ones a long name. The
// extension differs in case as well, which listInbox has to accept.
std::string imageFileName(std::uint32_t n) {
  char name[96];
  if (n % 2 == 0)
    std::snprintf(name, sizeof name, "G%07u.ROM", n);
  else
    std::snprintf(name, sizeof name, "Long Cartridge Title %07u (Konami).rom", n);
  return name;
}

// Fills the start of image n from a xorshift generator seeded by n alone. The same number
// therefore gives the same bytes each time, and make relies on this when it builds an image again
// for filed/.
std::string imageBytes(std::uint32_t n, std::size_t size) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull ^ (std::uint64_t{n} * 0xBF58476D1CE4E5B9ull);
  // An 8 KiB image yields 8192 bytes and has no hole; from 16 KiB up the result is 16384 bytes,
  // and the caller extends the file to its full size.
  std::string bytes(std::min(size, kFilledBytes), '\0');
  for (char& b : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<char>(state >> 56);
  }
  return bytes;
}

// Collects the four samples from bytes in memory. A position past the end stays zero, which is
// also what sampleImage leaves after a short read, so both ways give one signature for the same
// image.
std::string signatureOf(const std::string& filled) {
  std::string signature(kSignature, '\0');
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 16; ++i) {
      std::size_t at = static_cast<std::size_t>(kSampleOffsets[k] + i);
      if (at < filled.size()) signature[k * 16 + i] = filled[at];
    }
  return signature;
}

// A made-up signature for a record that belongs to no image. The salt is 1 for known.dat and 2 for
// unknown.dat; since k is multiplied by 7919, no seed of one file occurs in the other.
std::string otherSignature(std::uint32_t k, std::uint32_t salt) {
  std::string bytes(kSignature, '\0');
  std::mt19937_64 random(std::uint64_t{k} * 7919 + salt);
  for (std::size_t i = 0; i < kSignature; i += 8) {
    std::uint64_t v = random();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  return bytes;
}

std::string field(const std::string& name) {
  std::string f = name;
  // Pads a short name with spaces to 48 bytes and cuts a longer one, so a record always comes to
  // 112 bytes.
  f.resize(kName, ' ');
  return f;
}

// Builds the folder from the numbers alone. It leaves system/msx.dat unwritten, so one of the two
// catalogues has to be put there before a floor that reads it can run. Images count from 1 in
// their names and from 0 in the arrays, so signatures[k] belongs to image k + 1.
int make(const std::string& dir, std::uint32_t images, std::uint32_t records) {
  makeFolder(dir);
  makeFolder(dir + "/system");
  makeFolder(dir + "/inbox");
  makeFolder(dir + "/know");
  writeFile(dir + "/system/lang.dat", "ENGLISH\r\n");
  std::vector<std::string> signatures(images);
  std::vector<std::string> names(images);
  for (std::uint32_t n = 1; n <= images; ++n) {
    std::size_t size = kSizes[n % (sizeof kSizes / sizeof kSizes[0])] * 1024;
    std::string filled = imageBytes(n, size);
    signatures[n - 1] = signatureOf(filled);
    names[n - 1] = imageFileName(n);
    std::string path = dir + "/inbox/" + names[n - 1];
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die(path);
    writeAll(fd, filled.data(), filled.size(), path);
    // Extending the file past the written bytes makes the hole, which reads back as zeros but
    // takes no data blocks. For 8 and 16 KiB images the size is already right and nothing changes.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) die(path);
    ::close(fd);
  }
  // The catalogue of the images, shuffled, names of mixed letter case.
  std::vector<std::uint32_t> order(records);
  for (std::uint32_t k = 0; k < records; ++k) order[k] = k;
  // The fixed seed makes the shuffled order repeatable with the same standard library, so separate
  // runs work on the same catalogue.
  std::mt19937 random(20001211);
  std::shuffle(order.begin(), order.end(), random);
  std::string known, unknown;
  known.reserve(std::size_t{records} * kRecord);
  unknown.reserve(std::size_t{records} * kRecord);
  char name[64];
  for (std::uint32_t k : order) {
    // Records below the image count carry a real signature, the others an invented one. With 10
    // images and 100 records, k = 0 to 9 match an image; with fewer records than images, the last
    // images stay unknown.
    if (k < images) {
      std::snprintf(name, sizeof name, "Cartridge_%07u~Konami~", k + 1);
      known += signatures[k] + field(name);
    } else {
      std::snprintf(name, sizeof name, "other_Game_%07u", k + 1);
      known += otherSignature(k, 1) + field(name);
    }
  }
  for (std::uint32_t k = 0; k < records; ++k) {
    std::snprintf(name, sizeof name, "Stored_Game_%07u~MSX2~", k + 1);
    unknown += otherSignature(k, 2) + field(name);
  }
  writeFile(dir + "/known.dat", known);
  writeFile(dir + "/unknown.dat", unknown);
  // -ADD asks in the byte order of the file names.
  std::vector<std::uint32_t> asked(images);
  for (std::uint32_t n = 0; n < images; ++n) asked[n] = n;
  // This must be the order listInbox sorts into, because floorAdd pairs answers with images by
  // position alone. "G" sorts before "L", so the answers for the short names come first, then
  // those for the long ones.
  std::sort(asked.begin(), asked.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  std::string answers;
  for (std::uint32_t n : asked) {
    std::snprintf(name, sizeof name, "Added_Game_%07u~MSX~\n", n + 1);
    answers += name;
  }
  writeFile(dir + "/add.txt", answers);
  writeFile(dir + "/edit.txt", "NO SUCH TEXT IN ANY NAME\n");
  // know/ after -RENAME, with every image's line: what -CHECK reads.
  makeFolder(dir + "/filed");
  std::string hashes;
  // Stops at the smaller of the two counts, since an image without a record would not be moved by
  // -RENAME and has no target name.
  for (std::uint32_t k = 0; k < images && k < records; ++k) {
    std::snprintf(name, sizeof name, "Cartridge_%07u~Konami~", k + 1);
    std::size_t size = kSizes[(k + 1) % (sizeof kSizes / sizeof kSizes[0])] * 1024;
    std::string image = imageBytes(k + 1, size);
    std::string path = dir + "/filed/" + targetName(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die(path);
    writeAll(fd, image.data(), image.size(), path);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) die(path);
    ::close(fd);
    // The file on disk was lengthened by its hole, so the copy in memory gets the same zeros
    // before hashing. Without them the line would hold the digest and size of the first 16 KiB
    // only.
    image.resize(size, '\0');
    hashes += hashLine(hashOf(image.data(), image.size()), signatures[k], field(name));
  }
  writeFile(dir + "/hashes.txt", hashes);
  return 0;
}

// ---------------------------------------------------------------- floor

struct Output {
  std::string text;
  void flush() {
    writeAll(1, text.data(), text.size(), "standard output");
    text.clear();
  }
};

struct Image {
  std::string name;
  off_t size = 0;
  time_t modified = 0;
};

// The listing: one getdents walk, one stat per image for the size and date
// it shows, the listing and the image list written once each.
std::vector<Image> listInbox(const std::string& dir) {
  std::string inbox = dir + "/inbox";
  std::vector<Image> images;
  DIR* folder = ::opendir(inbox.c_str());
  if (!folder) die(inbox);
  int fd = ::dirfd(folder);
  while (dirent* entry = ::readdir(folder)) {
    std::string_view name = entry->d_name;
    // The name needs at least one character before the four of ".rom". This also protects the
    // substr below from names that are too short.
    if (name.size() <= 4 || name[0] == '.') continue;
    std::string_view ext = name.substr(name.size() - 4);
    // Setting bit 0x20 maps an upper case letter to its lower case one, so ".ROM", ".Rom" and
    // ".rom" all pass without a copy of the name.
    if (ext[0] != '.' || (ext[1] | 0x20) != 'r' || (ext[2] | 0x20) != 'o' || (ext[3] | 0x20) != 'm') continue;
    struct stat st;
    // An entry that has gone since readdir, or that is a folder or other special file, is passed
    // over without ending the run.
    if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    // The name is copied here because the view points into readdir's entry, which the next call
    // may overwrite.
    images.push_back(Image{std::string(name), st.st_size, st.st_mtime});
  }
  ::closedir(folder);
  // readdir gives no fixed order. Sorting by bytes makes the output repeatable and puts the images
  // in the order of the answers in add.txt.
  std::sort(images.begin(), images.end(), [](const Image& a, const Image& b) { return a.name < b.name; });
  std::string listing = " Volume in drive C has no label\r\n Directory of C:\\INBOX\r\n\r\n";
  std::string imageList;
  char line[64];
  for (const Image& image : images) {
    struct tm t;
    ::localtime_r(&image.modified, &t);
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100: the year 2024 is
    // stored as 124 and shown as 24.
    std::snprintf(line, sizeof line, "%12lld %02d-%02d-%02d %2d:%02d ", static_cast<long long>(image.size),
                  t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min);
    listing += image.name.substr(0, 8) + " ROM " + line + image.name + "\r\n";
    imageList += image.name.substr(0, 8) + "\r\n";
  }
  replaceFile(dir + "/system/temp.txt", listing);
  replaceFile(dir + "/system/roms.txt", imageList);
  return images;
}

// open, four 16-byte reads, close.
std::string sampleImage(const std::string& path) {
  std::string signature(kSignature, '\0');
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die(path);
  for (int k = 0; k < 4; ++k) {
    // Only an error counts as a failure. A read that meets the end of the file leaves the rest of
    // its 16 bytes at zero, as happens with the last sample of an 8 KiB image.
    if (::pread(fd, signature.data() + k * 16, 16, kSampleOffsets[k]) < 0) die(path);
  }
  ::close(fd);
  return signature;
}

// The keys are views, not copies: the catalogue or other string they point into must stay alive
// and unmoved for as long as the index is used. Record numbers start at 1, so a user subtracts 1
// to reach the bytes.
struct SignatureIndex {
  std::unordered_map<std::string_view, std::uint32_t> first;  // -> record number
  // emplace leaves an existing entry alone, so where several records share a signature the
  // earliest one wins.
  void add(std::string_view signature, std::uint32_t n) { first.emplace(signature, n); }
};

// The first record of each signature of a catalogue held in memory.
SignatureIndex indexSignatures(const std::string& catalogue) {
  std::size_t count = catalogue.size() / kRecord;
  SignatureIndex index;
  index.first.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    index.add(std::string_view(catalogue).substr(i * kRecord, kSignature), static_cast<std::uint32_t>(i + 1));
  return index;
}

// The head of a log's run; the floors write one fixed time.
constexpr const char* kLogHead = " \r\n \r\n \r\nKARTUVO log file   00-00-0000   00:00:00\r\n \r\n";

// Looks each image up by its signature and moves the known ones to know/ under their record's
// name; the others stay in inbox/. The log is collected in memory and appended in one go after the
// last move, so a move that fails ends the run with no log written.
int floorRename(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  SignatureIndex index = indexSignatures(catalogue);
  std::vector<Image> images = listInbox(dir);
  std::string log = kLogHead;
  Output out;
  unsigned renamed = 0, unknown = 0;
  for (const Image& image : images) {
    std::string from = dir + "/inbox/" + image.name;
    std::string signature = sampleImage(from);
    auto found = index.first.find(signature);
    if (found == index.first.end()) {
      ++unknown;
      out.text += "ROM " + image.name + " unknow\r\n";
      continue;
    }
    // The number found counts from 1. Record 3, for example, has its name at (3 - 1) * 112 + 64 =
    // 288.
    std::string stored = trimmed(std::string_view(catalogue).substr((found->second - 1) * kRecord + kSignature, kName));
    log += displayForm(stored) + "\r\n";
    std::string to = dir + "/know/" + targetName(stored);
    if (::rename(from.c_str(), to.c_str()) != 0) die(to);
    ++renamed;
    out.text += "\r\n";
  }
  int fd = ::open((dir + "/knowroms.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) die("knowroms.txt");
  writeAll(fd, log.data(), log.size(), "knowroms.txt");
  ::close(fd);
  out.text += "Job done\r\n" + std::to_string(renamed) + " renamed ROMS\r\n" + std::to_string(unknown) +
              " unknow ROMS\r\n";
  out.flush();
  return 0;
}

// -CHECK's bare work: every .rom of know/ read whole once and hashed.
int floorCheck(const std::string& dir) {
  std::string know = dir + "/know";
  DIR* folder = ::opendir(know.c_str());
  if (!folder) die(know);
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(folder)) {
    std::string_view name = entry->d_name;
    // Only lower case ".rom" counts here, the ending targetName gives, whereas listInbox accepts
    // any case.
    if (name.size() > 4 && name[0] != '.' && name.substr(name.size() - 4) == ".rom") names.emplace_back(name);
  }
  ::closedir(folder);
  std::sort(names.begin(), names.end());
  unsigned long long sum = 0;
  // The CRCs are added up and the lowest bit of the sum goes into the printed line, so the result
  // of the hashing is used. The bit itself is no verdict on the files.
  for (const std::string& name : names) sum += hashImage(know + "/" + name).crc;
  Output out;
  out.text = std::to_string(names.size()) + " checked ROMS " + std::to_string(sum & 1) + "\r\n";
  out.flush();
  return 0;
}

// -RENAME of records without lines: as floorRename, but each image read
// whole once (its signature from the first bytes of that read) and the line
// of each moved image appended to system/hashes.txt before it moves.
int floorRenameHash(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  SignatureIndex index = indexSignatures(catalogue);
  std::vector<Image> images = listInbox(dir);
  std::string log = kLogHead;
  int hashes = ::open((dir + "/system/hashes.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (hashes < 0) die("system/hashes.txt");
  Output out;
  unsigned renamed = 0, unknown = 0;
  std::string head;
  for (const Image& image : images) {
    std::string from = dir + "/inbox/" + image.name;
    WholeHash hash = hashImage(from, &head);
    // Brings the first block to exactly the bytes signatureOf can look at, 8191 + 16 = 8207. A
    // longer block is cut and a shorter one filled with zeros, which matches what sampleImage
    // yields.
    head.resize(8207, '\0');
    std::string signature = signatureOf(head);
    auto found = index.first.find(signature);
    if (found == index.first.end()) {
      ++unknown;
      out.text += "ROM " + image.name + " unknow\r\n";
      continue;
    }
    std::string_view nameField = std::string_view(catalogue).substr((found->second - 1) * kRecord + kSignature, kName);
    std::string line = hashLine(hash, signature, nameField);
    // Each line is written on its own, unlike the log: once an image has moved, its line has
    // already been handed to the system, even if a later move ends the run.
    writeAll(hashes, line.data(), line.size(), "system/hashes.txt");
    std::string stored = trimmed(nameField);
    log += displayForm(stored) + "\r\n";
    std::string to = dir + "/know/" + targetName(stored);
    if (::rename(from.c_str(), to.c_str()) != 0) die(to);
    ++renamed;
    out.text += "\r\n";
  }
  ::close(hashes);
  int fd = ::open((dir + "/knowroms.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) die("knowroms.txt");
  writeAll(fd, log.data(), log.size(), "knowroms.txt");
  ::close(fd);
  out.text += "Job done\r\n" + std::to_string(renamed) + " renamed ROMS\r\n" + std::to_string(unknown) +
              " unknow ROMS\r\n";
  out.flush();
  return 0;
}

// Asks for a name for each image the catalogue does not know and appends a record for it. One pass
// over the catalogue fills both the signature index and the set of used names, which is why
// indexSignatures is not called here.
int floorAdd(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  std::size_t count = catalogue.size() / kRecord;
  SignatureIndex index;
  index.first.reserve(count);
  std::unordered_set<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    index.add(std::string_view(catalogue).substr(i * kRecord, kSignature), static_cast<std::uint32_t>(i + 1));
    names.insert(sameNameKey(std::string_view(catalogue).substr(i * kRecord + kSignature, kName)));
  }
  std::vector<Image> images = listInbox(dir);
  std::string answers = readAllInput();
  std::size_t at = 0;
  std::vector<std::string> added;  // signatures of the records this run adds
  // The index holds views of these strings. With room for one per image reserved, push_back does
  // not have to move them while the index is in use.
  added.reserve(images.size());
  int db = ::open((dir + "/system/msx.dat").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (db < 0) die("msx.dat");
  Output out;
  std::uint32_t next = static_cast<std::uint32_t>(count);
  for (const Image& image : images) {
    std::string signature = sampleImage(dir + "/inbox/" + image.name);
    // Records added earlier in this run are in the index too, so a second image with the same
    // samples is reported as found and takes no answer.
    if (index.first.count(signature) != 0) {
      out.text += image.name + " found\r\n";
      continue;
    }
    out.text += "The ROM " + image.name + " is not found in database\r\nType a new name or press ENTER to skip\r\nROM name? ";
    std::size_t end = answers.find('\n', at);
    if (end == std::string::npos) end = answers.size();
    std::string answer = answers.substr(at, end - at);
    // Skips the line feed. An answer is used up only by an image that was not found, so the
    // one-per-image add.txt stays in step only with a catalogue that knows none of them, such as
    // unknown.dat.
    at = end + 1;
    out.text += "\r\n";
    // An empty line means skip: the image gets no record, but its answer is used up.
    if (answer.empty()) continue;
    std::string f = field(answer);
    // insert both tests and reserves the name. If it is taken, in whatever letter case, nothing is
    // written; if it is free, later images of this run cannot use it either.
    if (!names.insert(sameNameKey(f)).second) continue;
    std::string record = signature + f;
    writeAll(db, record.data(), record.size(), "msx.dat");
    added.push_back(signature);
    // The index gets the copy kept in added, not the local signature, which is gone at the end of
    // this turn. The first record added to a catalogue of 100 becomes number 101.
    index.add(added.back(), ++next);
  }
  ::close(db);
  out.text += "Job done\r\n";
  out.flush();
  return 0;
}

int floorList(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  std::size_t count = catalogue.size() / kRecord;
  std::string list;
  list.reserve(count * 30);
  Output out;
  // One progress dot per record, made in one step since only their number matters.
  out.text.assign(count, '.');
  for (std::size_t i = 0; i < count; ++i) {
    list += displayForm(trimmed(std::string_view(catalogue).substr(i * kRecord + kSignature, kName)));
    list += "\r\n";
  }
  replaceFile(dir + "/list.txt", list);
  out.text += " Ok\r\n";
  out.flush();
  return 0;
}

// Does the search of -EDIT for a text that is expected to match nothing, so that the pass over the
// names is all there is to measure. The catalogue is not written.
int floorEdit(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  std::size_t count = catalogue.size() / kRecord;
  std::string answer = readAllInput();
  // Only the first line of the input counts, and without a line feed the whole input is taken. An
  // empty text is found in every name, so it ends in the failure below as soon as the catalogue
  // has a record.
  std::string search = matchingForm(answer.substr(0, answer.find('\n')));
  Output out;
  out.text.reserve(count + 64);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out.text += '.';
    if (matchingForm(std::string_view(catalogue).substr(i * kRecord + kSignature, kName)).find(search) !=
        std::string::npos)
      ++matches;
  }
  out.text += "\r\n\r\nDone\r\n";
  out.flush();
  if (matches != 0) fail("the search text of the bench matched a name");
  return 0;
}

int floorSort(const std::string& dir) {
  std::string catalogue = readFile(dir + "/system/msx.dat");
  std::size_t count = catalogue.size() / kRecord;
  std::vector<std::string> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = trimmed(std::string_view(catalogue).substr(i * kRecord + kSignature, kName));
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  // Sorts record numbers, not the 112-byte records themselves. The comparison is by bytes, so
  // upper case comes before lower case, and the stable sort leaves records with equal names in
  // their old order.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  std::string sorted;
  sorted.reserve(catalogue.size());
  for (std::uint32_t k : order) sorted.append(catalogue, k * kRecord, kRecord);
  // Carries over bytes after the last whole record, so the file keeps its length. When there are
  // none, this appends nothing.
  sorted.append(catalogue, count * kRecord, std::string::npos);
  // Redirected, -SHORT writes one progress line per record.
  Output out;
  if (!::isatty(1)) {
    char line[64];
    for (std::size_t i = 1; i <= count; ++i) {
      // i runs from 1 to count, so the last line shows 100 and an empty catalogue never reaches
      // the division. Record 150 of 300 gives 150 * 100 / 300 = 50.
      int n = std::snprintf(line, sizeof line, "Done: %zu <=> %zu -> %zu %%\r\n", i, count, i * 100 / count);
      out.text.append(line, static_cast<std::size_t>(n));
    }
  }
  replaceFile(dir + "/system/msx.dat", sorted);
  out.flush();
  return 0;
}

// ---------------------------------------------------------------- measure

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs the command as a child and takes its costs from wait4. The clock starts before the fork and
// stops after the wait, so the wall time includes starting the process. The figures are printed
// even if the command fails, but the result is then 1.
int measure(int argc, char** argv) {
  bool pty = false;
  std::string input = "/dev/null";
  int i = 2;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pty") {
      pty = true;
    } else if (a == "--in" && i + 1 < argc) {
      input = argv[++i];
    } else {
      break;
    }
  }
  // At least one word must follow "--", so command[0] exists.
  if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) fail("measure: DIR -- COMMAND expected");
  const char* dir = argv[i];
  // argv ends with a null pointer, and so does this tail of it, which is the form execv needs.
  char** command = argv + i + 2;
  timespec start, end;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  int master = -1;
  pid_t child;
  if (pty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child = ::forkpty(&master, nullptr, nullptr, &size);
  } else {
    child = ::fork();
  }
  if (child < 0) die("fork");
  if (child == 0) {
    if (::chdir(dir) != 0) die(dir);
    if (!pty) {
      // This happens after the chdir, so a relative --in path is taken from DIR. With --pty the
      // option has no effect, as the child's standard input is then the terminal.
      int in = ::open(input.c_str(), O_RDONLY);
      int out = ::open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0) die(input);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::close(in);
      ::close(out);
    }
    ::execv(command[0], command);
    // Reached only if execv failed. The child must end here, or it would go on as a second copy of
    // the parent; its status 1 then shows up there as a failed command.
    die(command[0]);
  }
  if (pty) {
    char buffer[1 << 16];
    for (;;) {
      // The terminal's buffer is small, so the parent has to keep emptying it or a command with
      // much output would block. On Linux the read fails once the child's side is closed, and this
      // ends the loop like an end of file.
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
    }
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the resource use of this child, including descendants it has waited for, and not
  // that of bench_tool itself.
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) die("wait4");
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);
  if (master >= 0) ::close(master);
  double wall = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  std::printf("%.4f %.4f %ld\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_tool: %s ended with status %d\n", command[0],
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- check

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> entries;
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return entries;
  while (dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (::stat((path + "/" + name).c_str(), &st) != 0) die(path + "/" + name);
    entries.push_back(name + " " + std::to_string(st.st_size));
  }
  ::closedir(folder);
  std::sort(entries.begin(), entries.end());
  return entries;
}

void same(const std::string& what, const std::string& a, const std::string& b) {
  if (a != b) fail(what + " differs between the two runs");
}

// Compares names and sizes, not the bytes of the files.
void sameFolder(const std::string& what, const std::string& a, const std::string& b) {
  if (folderEntries(a) != folderEntries(b)) fail(what + " differs between the two runs");
}

// The log without its time stamp line.
std::string logLines(const std::string& path) {
  std::string log = readFile(path);
  std::size_t stamp = log.find("KARTUVO log file   ");
  if (stamp == std::string::npos) fail(path + " has no header");
  // Keeps the text before the header and goes on from the line feed that ends it. Only the first
  // header is cut, so the stamps of further runs in the same log would still be compared.
  return log.substr(0, stamp) + log.substr(log.find('\n', stamp));
}

// Compares the files the job is meant to change. The first difference ends the program with status
// 1 through fail, so reaching the return means that everything compared was equal.
int check(const std::string& job, const std::string& a, const std::string& b) {
  if (job == "check") {
    sameFolder("know/", a + "/know", b + "/know");
    same("system/hashes.txt", readFile(a + "/system/hashes.txt"), readFile(b + "/system/hashes.txt"));
  } else if (job == "rename" || job == "rename-hash") {
    sameFolder("know/", a + "/know", b + "/know");
    sameFolder("inbox/", a + "/inbox", b + "/inbox");
    same("knowroms.txt", logLines(a + "/knowroms.txt"), logLines(b + "/knowroms.txt"));
    // Each side learns the SHA-1 of every image it moves.
    if (job == "rename-hash")
      same("system/hashes.txt", readFile(a + "/system/hashes.txt"), readFile(b + "/system/hashes.txt"));
  } else if (job == "list") {
    same("list.txt", readFile(a + "/list.txt"), readFile(b + "/list.txt"));
  }
  // Done for every job: add and sort change the catalogue and are judged by it alone, while for
  // the others it shows that both sides left it in the same state.
  same("system/msx.dat", readFile(a + "/system/msx.dat"), readFile(b + "/system/msx.dat"));
  return 0;
}

}  // namespace

// Picks the mode by its name and its exact number of arguments; measure checks its own. A wrong
// count or an unknown floor job falls through to the usage text and status 2, apart from the 1
// that stands for a failed run.
int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "make" && argc == 5)
    return make(argv[2], static_cast<std::uint32_t>(std::atol(argv[3])), static_cast<std::uint32_t>(std::atol(argv[4])));
  if (mode == "floor" && argc == 4) {
    std::string job = argv[2];
    if (job == "rename") return floorRename(argv[3]);
    if (job == "add") return floorAdd(argv[3]);
    if (job == "list") return floorList(argv[3]);
    if (job == "edit") return floorEdit(argv[3]);
    if (job == "sort" || job == "sort-tty") return floorSort(argv[3]);
    if (job == "check") return floorCheck(argv[3]);
    if (job == "rename-hash") return floorRenameHash(argv[3]);
  }
  if (mode == "measure") return measure(argc, argv);
  if (mode == "check" && argc == 5) return check(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: bench_tool make DIR IMAGES RECORDS | floor JOB DIR | "
               "measure [--pty] [--in FILE] DIR -- COMMAND... | check JOB DIR1 DIR2\n");
  return 2;
}

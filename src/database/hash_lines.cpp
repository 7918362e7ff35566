/*
 * Turns lines of the hash file into table entries and back. A reader is fed the file in pieces,
 * cuts them at each LF and hands complete lines to the parser; those it accepts go into a table
 * that holds one entry per signature and name field, the last line winning. The table is a vector
 * in order of first appearance plus an index of 1-based line numbers, where 0 means no line.
 * Changes must go through the put and erase functions, which keep the two in step. Feeding must be
 * in file order, and finishing ends the reader's use.
 */
#include "hash_lines.h"

#include <charconv>
#include <functional>
#include <utility>

#include "hex.h"

namespace kartuvo {

namespace {

constexpr std::size_t kSha1Digits = 40;
constexpr std::size_t kCrcDigits = 8;
constexpr std::size_t kSignatureDigits = 2 * kSignatureSize;
constexpr std::size_t kNameDigits = 2 * kNameSize;
// The shortest line there can be: the fixed fields, a one-digit size, four
// TABs and an LF.
constexpr std::size_t kShortestLine = kSha1Digits + kCrcDigits + 1 + kSignatureDigits + kNameDigits + 4 + 1;
// A line longer than this is no line of ours: its bytes are not kept while
// the reader looks for its end, so a file of one endless line costs no memory.
constexpr std::size_t kLongestLine = 1 << 16;

// Decimal digits only (no sign, no blank), within 64 bits.
bool readSize(std::string_view field, std::uint64_t& size) {
  if (field.empty()) return false;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
  }
  // The loop has ruled out signs and blanks, so what can still fail here is the range:
  // 18446744073709551616 is one too many and is refused, not wrapped.
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), size);
  return error == std::errc() && end == field.data() + field.size();
}

std::size_t keyHash(const SignatureBytes& signature, const NameField& nameField) {
  auto bytes = [](const void* p, std::size_t n) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(p), n));
  };
  // The product is taken before the ^, so equal hashes of the two parts do not cancel to zero.
  return bytes(signature.data(), signature.size()) * 0x9E3779B97F4A7C15ull ^ bytes(nameField.data(), nameField.size());
}

std::size_t keyHash(const HashLine& line) { return keyHash(line.signature, line.nameField); }

std::uint32_t findLine(const HashTable& table, const SignatureBytes& signature, const NameField& nameField) {
  return findRecord(table.index, keyHash(signature, nameField), [&](std::uint32_t n) {
    const HashLine& held = table.lines[n - 1];
    // Both parts are compared in full, since different keys may share a hash.
    return held.signature == signature && held.nameField == nameField;
  });
}

// Gives the index the hash of a line by number, so line m must be in the vector whenever the index
// may ask.
auto lineHashOf(const HashTable& table) {
  return [&table](std::uint32_t m) { return keyHash(table.lines[m - 1]); };
}

// One complete line of the file, its LF taken off.
void takeLine(HashFileContents& contents, std::string_view line) {
  HashLine parsed;
  if (parseHashLine(line, parsed)) putHashLine(contents.table, parsed);
  else ++contents.unreadable;
}

}  // namespace

std::string formatHashLine(const HashLine& line) {
  std::string out;
  // A 20-digit size, the longest, makes a line of 278 + 20 = 298 bytes with its CR LF, so this
  // room is enough.
  out.reserve(kShortestLine + 20);
  appendHex(out, line.hash.sha1.data(), line.hash.sha1.size());
  out += '\t';
  const std::uint32_t c = line.hash.crc32;  // its digits most significant first
  const unsigned char crc[4] = {static_cast<unsigned char>(c >> 24), static_cast<unsigned char>(c >> 16),
                                static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)};
  appendHex(out, crc, sizeof crc);
  out += '\t';
  out += std::to_string(line.hash.size);
  out += '\t';
  appendHex(out, line.signature.data(), line.signature.size());
  out += '\t';
  appendHex(out, line.nameField.data(), line.nameField.size());
  out += "\r\n";
  return out;
}

bool parseHashLine(std::string_view line, HashLine& out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view fields[5];
  for (int i = 0; i < 5; ++i) {
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      // Four TABs are required; the fifth field may run to the end of the line, and whatever
      // follows a fifth TAB is dropped.
      if (i < 4) return false;
      fields[i] = line;
    } else {
      fields[i] = line.substr(0, tab);
      line.remove_prefix(tab + 1);
    }
  }
  HashLine parsed;
  std::uint8_t crc[4];
  if (!readHex(fields[0], parsed.hash.sha1.data(), parsed.hash.sha1.size()) || !readHex(fields[1], crc, 4) ||
      !readSize(fields[2], parsed.hash.size) ||
      !readHex(fields[3], parsed.signature.data(), parsed.signature.size()) ||
      !readHex(fields[4], parsed.nameField.data(), parsed.nameField.size()))
    return false;
  // Widened before the shift, as a first byte of 0x80 or more would overflow an int. Bytes 35 24
  // 41 c2 give 0x352441c2.
  parsed.hash.crc32 = std::uint32_t{crc[0]} << 24 | std::uint32_t{crc[1]} << 16 | std::uint32_t{crc[2]} << 8 | crc[3];
  out = parsed;
  return true;
}

const HashLine* findHashLine(const HashTable& table, const SignatureBytes& signature, const NameField& nameField) {
  std::uint32_t n = findLine(table, signature, nameField);
  // Points into the vector, so a later put or erase can leave it dangling.
  return n == 0 ? nullptr : &table.lines[n - 1];
}

void putHashLine(HashTable& table, const HashLine& line) {
  if (std::uint32_t n = findLine(table, line.signature, line.nameField)) {
    table.lines[n - 1] = line;
    return;
  }
  table.lines.push_back(line);
  addRecord(table.index, static_cast<std::uint32_t>(table.lines.size()), lineHashOf(table));
}

bool eraseHashLine(HashTable& table, const SignatureBytes& signature, const NameField& nameField) {
  std::uint32_t n = findLine(table, signature, nameField);
  if (n == 0) return false;
  // Must come before the vector changes: the index still holds the old numbers and hashes lines
  // through them.
  removeRecord(table.index, n, keyHash(signature, nameField), lineHashOf(table));
  // The lines after it move up one place, and their numbers in the index
  // with them, so that the table keeps the order of the file.
  table.lines.erase(table.lines.begin() + (n - 1));
  for (std::uint32_t& slot : table.index.slots) {
    if (slot > n) --slot;
  }
  return true;
}

void expectHashFileLength(HashFileReader& reader, std::uint64_t length) {
  // Rounded up: 1000 bytes give 3 + 1 = 4 places.
  std::uint64_t most = length / kShortestLine + 1;
  reader.contents.table.lines.reserve(static_cast<std::size_t>(most));
  prepareIndex(reader.contents.table.index, static_cast<std::size_t>(most));
}

void feedHashFile(HashFileReader& reader, std::string_view piece) {
  HashFileContents& contents = reader.contents;
  while (!piece.empty()) {
    std::size_t lf = piece.find('\n');
    std::string_view part = piece.substr(0, lf);
    if (!reader.overlong && reader.pending.size() + part.size() <= kLongestLine) {
      // A line lying whole in this piece is parsed where it is, without a copy; pending stays
      // empty, so it is not taken a second time below.
      if (lf != std::string_view::npos && reader.pending.empty()) takeLine(contents, part);
      else reader.pending.append(part);
    } else {
      reader.overlong = true;
      reader.pending.clear();
    }
    contents.length += part.size();
    if (lf == std::string_view::npos) return;
    contents.length += 1;
    // Moves on at an LF alone, so the bytes of a torn line count in length but not here.
    contents.wholeLength = contents.length;
    if (reader.overlong) ++contents.unreadable;
    else if (!reader.pending.empty()) takeLine(contents, reader.pending);
    reader.pending.clear();
    reader.overlong = false;
    piece.remove_prefix(lf + 1);
  }
}

HashFileContents finishHashFile(HashFileReader& reader) {
  // What is left after the last LF is the torn line: never a line.
  reader.pending.clear();
  reader.overlong = false;
  return std::move(reader.contents);
}

HashFileContents parseHashFile(std::string_view bytes) {
  HashFileReader reader;
  expectHashFileLength(reader, bytes.size());
  feedHashFile(reader, bytes);
  return finishHashFile(reader);
}

}  // namespace kartuvo

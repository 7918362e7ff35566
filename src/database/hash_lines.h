// The lines of system/hashes.txt, which pair each record with the whole image
// filed under it. One line per record, five fields separated by one TAB:
//
//   <sha1> TAB <crc32> TAB <size> TAB <signature> TAB <name field> CR LF
//
// the SHA-1 as 40 hex digits, the CRC-32 as 8, the size in decimal, the
// record's 64 signature bytes as 128 hex digits and its 48-byte name field,
// blanks included, as 96, so that no byte of a name can break a line. Hex is
// written in lower case and read in either. Fields after the fifth are
// ignored (a later version may add some), a line ended by LF alone is read
// too, and a line with a field missing or malformed is no line: it is passed
// over. The bytes after the last LF are a torn line (a run killed while
// appending it) and never count, however whole they look.
//
// Pure: bytes in, table out; the file itself is hash_file.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image_hash.h"
#include "record_index.h"
#include "rom_database.h"

namespace kartuvo {

struct HashLine {
  platform::ImageHash hash;
  SignatureBytes signature{};
  NameField nameField{};
};

// The line with its CR LF.
std::string formatHashLine(const HashLine& line);
// One line without its LF (a CR before it is taken off); false when it is
// not a line, `out` then unchanged.
[[nodiscard]] bool parseHashLine(std::string_view line, HashLine& out);

// The lines of a file keyed by (signature, name field), the record each one
// belongs to: one entry per key, holding the last line read for it, in the
// order the keys first appeared.
struct HashTable {
  std::vector<HashLine> lines;
  RecordIndex index;  // line numbers, from 1, by key
};

// The line of the record with this signature and name field, or nullptr.
const HashLine* findHashLine(const HashTable& table, const SignatureBytes& signature, const NameField& nameField);
// Puts the line in as its key's line; a key that has one gets the new one in
// its place (the last counts).
void putHashLine(HashTable& table, const HashLine& line);
// Takes the key's line out; false when it had none.
bool eraseHashLine(HashTable& table, const SignatureBytes& signature, const NameField& nameField);

// What the bytes of a whole file hold.
struct HashFileContents {
  HashTable table;
  std::uint64_t length = 0;       // every byte of the file
  std::uint64_t wholeLength = 0;  // the bytes up to and with the last LF
  std::size_t unreadable = 0;     // complete lines that were no line
};

// A torn last line: bytes after the last LF, which a writer cuts away
// before it appends.
inline bool hasTornLine(const HashFileContents& contents) { return contents.length > contents.wholeLength; }

// Reads a file's bytes piece by piece, as they come from the disk, so that
// no copy of the whole file is ever held: feed every piece in order, then
// finish.
struct HashFileReader {
  HashFileContents contents;
  std::string pending;    // the line begun in an earlier piece
  bool overlong = false;  // that line is past any a reader keeps: no line
};
// Room for the lines a file of `length` bytes can hold, made once.
void expectHashFileLength(HashFileReader& reader, std::uint64_t length);
void feedHashFile(HashFileReader& reader, std::string_view piece);
HashFileContents finishHashFile(HashFileReader& reader);

// The same for bytes that are all in memory.
HashFileContents parseHashFile(std::string_view bytes);

}  // namespace kartuvo

// The MSX software database, openMSX's softwaredb.xml: what it says of each
// dump it knows, found by the SHA-1 of the whole image. The file is read in
// one go into a table sorted by SHA-1; a damaged file gives what could be
// read and one line that says what is wrong, never a failure of the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kartuvo {

using Sha1 = std::array<std::uint8_t, 20>;

// One dump with the facts of its software. Texts are UTF-8, as the file
// has them, without the blanks and line ends around them.
struct SoftwareEntry {
  Sha1 sha1{};
  std::string title;
  std::string company;
  std::string year;
  std::string country;
  std::string mapper;  // the mapper <type>; empty where the dump has none
  std::string remark;  // empty where the dump has none
  bool original = false;  // <original value="true">
  bool bad = false;       // <original value="false">Bad</original>, or "[b" in the remark
};

struct SoftwareDatabase {
  std::string path;  // the file read; empty when there was none
  std::vector<SoftwareEntry> entries;  // sorted by SHA-1, each SHA-1 once
  // What is wrong with the file, for the line on standard error ("" when
  // nothing is): "line 12: a dump without a SHA-1, passed over".
  std::string problem;
};

// The entries of a document's text; `problem` says what is wrong with it.
// A dump without a hash is passed over; of dumps with the same SHA-1 the
// first in the file is kept.
SoftwareDatabase parseSoftwareDatabase(std::string_view document);
// Reads the file `path` and parses it; a file that cannot be read gives no
// entries and the system's reason as its problem.
SoftwareDatabase readSoftwareDatabase(const std::string& path);

// The entry of a SHA-1, or null when the database does not know it.
const SoftwareEntry* findSoftware(const SoftwareDatabase& database, const Sha1& sha1);

// 40 hex digits of either case as a SHA-1; false for anything else.
bool parseSha1(std::string_view hex, Sha1& out);
std::string sha1Hex(const Sha1& sha1);

}  // namespace kartuvo

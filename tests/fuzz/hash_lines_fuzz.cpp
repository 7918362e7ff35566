// The reader of system/hashes.txt on bytes of any kind: the torn line is
// exactly what follows the last LF; the file read in two pieces, cut
// anywhere, gives the table the whole gives; every line of the table is
// written and read back as itself; and the table written out as a file is
// read back as the same table, with nothing unreadable and nothing torn.
//
// Input: the first byte picks where the file is cut in two; the rest is the file.
#include <cstdint>
#include <string>
#include <string_view>

#include "hash_lines.h"
#include "fuzz_support.h"

using namespace kartuvo;

namespace {

bool sameLine(const HashLine& a, const HashLine& b) {
  return a.hash == b.hash && a.signature == b.signature && a.nameField == b.nameField;
}

bool sameTable(const HashTable& a, const HashTable& b) {
  if (a.lines.size() != b.lines.size()) return false;
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    if (!sameLine(a.lines[i], b.lines[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  HashFileContents whole = parseHashFile(bytes);
  FUZZ_CHECK(whole.length == bytes.size());
  std::size_t lf = bytes.rfind('\n');
  FUZZ_CHECK(whole.wholeLength == (lf == std::string_view::npos ? 0 : lf + 1));

  std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  HashFileReader reader;
  feedHashFile(reader, bytes.substr(0, cut));
  feedHashFile(reader, bytes.substr(cut));
  HashFileContents pieces = finishHashFile(reader);
  FUZZ_CHECK(sameTable(pieces.table, whole.table));
  FUZZ_CHECK(pieces.unreadable == whole.unreadable);
  FUZZ_CHECK(pieces.wholeLength == whole.wholeLength);

  std::string rewritten;
  for (const HashLine& line : whole.table.lines) {
    std::string text = formatHashLine(line);
    HashLine back;
    FUZZ_CHECK(parseHashLine(std::string_view(text).substr(0, text.size() - 1), back));
    FUZZ_CHECK(sameLine(back, line));
    FUZZ_CHECK(findHashLine(whole.table, line.signature, line.nameField) != nullptr);
    rewritten += text;
  }
  HashFileContents again = parseHashFile(rewritten);
  FUZZ_CHECK(sameTable(again.table, whole.table));
  FUZZ_CHECK(again.unreadable == 0);
  FUZZ_CHECK(!hasTornLine(again));
  return 0;
}

// The text-file reader on any bytes: the lines it returns follow the line
// rules (CR ends a line and takes an LF right after it along, a lone LF and
// a CR right after it stay in the line, NUL bytes are dropped, Ctrl-Z ends
// the file), whatever falls on the reader's 64 KiB block boundaries; lines
// written and read back come out the same; an append keeps what it found.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text_file.h"

using namespace kartuvo;

namespace {

constexpr Site kSite{0xFFFF, 0x0001};
constexpr std::size_t kReaderBlock = 1 << 16;  // what the reader takes at a time

// The lines the rules give for these bytes, worked out on the whole text.
std::vector<std::string> modelLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string line;
    bool afterLoneLf = false;
    while (i < text.size()) {
      char c = text[i++];
      if (c == '\r' && !afterLoneLf) {
        if (i < text.size() && text[i] == '\n') ++i;
        break;
      }
      if (c == '\0') continue;
      afterLoneLf = c == '\n';
      line += c;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> readLines(const std::string& path) {
  TextFile file;
  openTextForReading(file, path, kSite);
  std::vector<std::string> lines;
  while (!atEndOfFile(file, kSite)) lines.push_back(readTextLine(file, kSite));
  closeText(file, kSite);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte may put the rest across a block boundary of the reader.
  std::string bytes;
  if (data[0] & 1) bytes.assign(kReaderBlock - (data[0] >> 1), 'x');
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::writeWholeFile("t.txt", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

  std::vector<std::string> lines = readLines("t.txt");
  FUZZ_CHECK(lines == modelLines(bytes));
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find('\x1A') == std::string::npos);
    FUZZ_CHECK(line.find('\0') == std::string::npos);
    // A CR inside a line is always one that came right after a lone LF.
    for (std::size_t i = 0; i < line.size(); ++i) FUZZ_CHECK(line[i] != '\r' || (i > 0 && line[i - 1] == '\n'));
  }

  // Lines without CR, NUL or Ctrl-Z that do not end in an LF come back as
  // they were written, each ended by CR LF and nothing more.
  std::vector<std::string> clean;
  for (const std::string& line : lines) {
    if (line.find_first_of(std::string("\r\x1A\0", 3)) == std::string::npos &&
        (line.empty() || line.back() != '\n'))
      clean.push_back(line);
  }
  {
    TextFile out;
    openTextForWriting(out, "w.txt", kSite);
    for (const std::string& line : clean) writeTextLine(out, line, kSite);
    closeText(out, kSite);
  }
  std::string expected;
  for (const std::string& line : clean) expected += line + "\r\n";
  FUZZ_CHECK(fuzz::readWholeFile("w.txt") == expected);
  FUZZ_CHECK(readLines("w.txt") == clean);

  // An appended line goes after the old bytes, in place of the Ctrl-Z marks
  // that end the file, if any; an earlier Ctrl-Z (one a name brought in)
  // never makes it overwrite what follows. It always lands whole.
  const std::string added = "APPENDED LINE";
  {
    TextFile log;
    openTextForAppending(log, "t.txt", kSite);
    writeTextLine(log, added, kSite);
    closeText(log, kSite);
  }
  std::string after = fuzz::readWholeFile("t.txt");
  const std::string tail = added + "\r\n";
  FUZZ_CHECK(after.size() >= tail.size() && after.compare(after.size() - tail.size(), tail.size(), tail) == 0);
  std::size_t kept = after.size() - tail.size();
  FUZZ_CHECK(kept <= bytes.size() && after.compare(0, kept, bytes, 0, kept) == 0);
  FUZZ_CHECK(bytes.find_first_not_of('\x1A', kept) == std::string::npos);
  ::unlink("w.txt");
  return 0;
}

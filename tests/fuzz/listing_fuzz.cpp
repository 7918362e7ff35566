// The INBOX listing on any file names: the short names are unique, 1 to 8
// short-name characters, a name that is its own short name keeps it; and the
// whole road of the scan (the folder listed into system/temp.txt, the image
// lines picked back out of it into system/roms.txt) finds every listed image
// exactly once, in byte order of the names, whatever bytes the names hold.
//
// Input: names separated by NUL bytes. The first byte of each says what it
// becomes: bits 0-1 the extension (.rom, .ROM, .Rom, .txt), bits 2-4 a
// regular file, a folder, a link to a file or a dangling link.
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ascii.h"
#include "fuzz_support.h"
#include "inbox_scan.h"
#include "native_commands.h"
#include "short_names.h"
#include "run_state.h"

using namespace kartuvo;

namespace {

void checkShortNames(const std::vector<std::string>& bases) {
  std::vector<std::string> shortNames = platform::makeShortNames(bases);
  FUZZ_CHECK(shortNames.size() == bases.size());
  std::set<std::string> seen;
  std::set<std::string> ownTaken;
  for (std::size_t i = 0; i < bases.size(); ++i) {
    const std::string& name = shortNames[i];
    FUZZ_CHECK(!name.empty() && name.size() <= platform::kShortNameLength);
    for (char c : name) FUZZ_CHECK(platform::isShortNameCharacter(static_cast<unsigned char>(c)));
    FUZZ_CHECK(seen.insert(name).second);
    if (platform::isOwnShortName(bases[i])) {
      std::string own = upperCaseAscii(bases[i]);
      if (ownTaken.insert(own).second) FUZZ_CHECK(name == own);
    }
    if (name.find('~') != std::string::npos && name != upperCaseAscii(bases[i])) {
      // An alias: a prefix of the base name's alias prefix, "~", a number.
      std::size_t tilde = name.rfind('~');
      FUZZ_CHECK(tilde + 1 < name.size());
      FUZZ_CHECK(name.find_first_not_of("0123456789", tilde + 1) == std::string::npos);
      FUZZ_CHECK(platform::aliasPrefix(bases[i]).compare(0, tilde, name, 0, tilde) == 0);
    }
  }
}

void emptyInbox() {
  if (DIR* dir = ::opendir("inbox")) {
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
      std::string path = "inbox/" + name;
      if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
    }
  }
}

bool isRomName(const std::string& name) {
  if (name.size() <= 4 || name[0] == '.') return false;
  std::string ending = upperCaseAscii(name.substr(name.size() - 4));
  return ending == ".ROM";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder();
  ::mkdir("system", 0777);
  ::mkdir("inbox", 0777);
  fuzz::writeWholeFile("target.bin", reinterpret_cast<const std::uint8_t*>("image"), 5);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> bases;      // every piece as a base name, for the short names
  std::set<std::string> listed;        // what the listing must show
  emptyInbox();
  std::size_t start = 0;
  int pieces = 0;
  while (start < input.size() && pieces < 40) {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    std::string piece = input.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    ++pieces;
    unsigned char how = static_cast<unsigned char>(piece[0]);
    std::string base = piece.substr(1, 200);
    bases.push_back(base);
    std::replace(base.begin(), base.end(), '/', '_');
    static const char* const endings[] = {".rom", ".ROM", ".Rom", ".txt"};
    std::string name = base + endings[how & 3];
    std::string path = "inbox/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) continue;  // a name given twice is one file
    bool regular = true;
    switch ((how >> 2) & 7) {
      case 1: regular = false; ::mkdir(path.c_str(), 0777); break;
      case 2: ::symlink("../target.bin", path.c_str()); break;
      case 3: regular = false; ::symlink("../missing.bin", path.c_str()); break;
      default: fuzz::writeWholeFile(path, data, std::min<std::size_t>(size, 300)); break;
    }
    if (::lstat(path.c_str(), &st) != 0) continue;  // a name the file system refused
    if (regular && isRomName(name)) listed.insert(name);
  }
  checkShortNames(bases);

  std::vector<std::string> listedBases;
  for (const std::string& name : listed) listedBases.push_back(name.substr(0, name.size() - 4));
  std::vector<std::string> expectedShort = platform::makeShortNames(listedBases);

  std::vector<platform::RomFile> files;
  FUZZ_CHECK(platform::listRomFiles("inbox", files) == 0);
  FUZZ_CHECK(files.size() == listed.size());
  for (std::size_t i = 0; i < files.size(); ++i) FUZZ_CHECK(files[i].shortName == expectedShort[i]);
  // Every line of the listing ends with CR LF and holds no other control byte.
  std::string text = platform::formatRomListing("inbox", files, true);
  std::size_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
      ++lines;
      ++i;
    } else {
      FUZZ_CHECK(c >= 0x20);
    }
  }
  FUZZ_CHECK(lines == files.size() + 4);

  Console screen({.read = false});  // redirected; what it prints is not looked at
  RunState run{screen};
  run.language = Language::English;
  InboxScan scan;
  bool found = scanInbox(run, scan);
  FUZZ_CHECK(found == !listed.empty());
  FUZZ_CHECK(scan.foundCount == listed.size());
  std::string imageList;
  for (const std::string& shortName : expectedShort) {
    std::string line = shortName;
    line.resize(8, ' ');
    imageList += line + "\r\n";
  }
  FUZZ_CHECK(fuzz::readWholeFile("system/roms.txt") == imageList);
  return 0;
}

// The software database as Debian's openmsx-data installs it: read whole,
// without a problem, and every SHA-1 in its text found with its title.
// Skipped where the package is not installed (tools/prerequisites.sh
// --tests installs it).
#include <gtest/gtest.h>

#include <string>

#include "software_database.h"
#include "support/e2e.h"

namespace kartuvo {
namespace {

const char kInstalled[] = "/usr/share/openmsx/softwaredb.xml";

std::string fileText(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return std::string();
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

TEST(InstalledSoftwareDatabase, IsReadWholeAndFindsEveryHashInIt) {
  std::string text = fileText(kInstalled);
  if (text.empty()) GTEST_SKIP() << kInstalled << " is not installed (Debian package openmsx-data)";
  SoftwareDatabase database = readSoftwareDatabase(kInstalled);
  EXPECT_EQ(database.problem, "");
  EXPECT_GT(database.entries.size(), 1000u);
  // The hashes and titles found in the text with plain searches, not by an
  // XML parser: each hash is in the table under the title before it.
  std::size_t hashes = 0;
  for (std::size_t at = text.find("<hash>"); at != std::string::npos; at = text.find("<hash>", at + 1)) {
    std::string hex = text.substr(at + 6, 40);
    Sha1 sha1{};
    ASSERT_TRUE(parseSha1(hex, sha1)) << hex;
    const SoftwareEntry* entry = findSoftware(database, sha1);
    ASSERT_NE(entry, nullptr) << hex;
    std::size_t title = text.rfind("<title>", at);
    ASSERT_NE(title, std::string::npos);
    std::string raw = text.substr(title + 7, text.find("</title>", title) - title - 7);
    if (raw.find('&') == std::string::npos) {
      EXPECT_EQ(entry->title, raw) << hex;
    }
    ++hashes;
  }
  EXPECT_EQ(hashes, database.entries.size());
}

}  // namespace
}  // namespace kartuvo

// The software database's reader, and the names of its titles, on bytes of
// any kind: the table is sorted by SHA-1 with each SHA-1 once, every entry
// is found by its SHA-1, a "[b" in a remark always marks the dump bad, and
// no document is damaged without a problem to tell. Every title and remark
// read gives names that fit a name field and hold no forbidden character.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "name_rules.h"
#include "software_database.h"
#include "title_names.h"

using namespace kartuvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  SoftwareDatabase database = parseSoftwareDatabase(bytes);
  for (std::size_t i = 0; i < database.entries.size(); ++i) {
    const SoftwareEntry& entry = database.entries[i];
    if (i > 0) FUZZ_CHECK(database.entries[i - 1].sha1 < entry.sha1);
    FUZZ_CHECK(findSoftware(database, entry.sha1) == &entry);
    if (entry.remark.find("[b") != std::string::npos) FUZZ_CHECK(entry.bad);
    for (unsigned index = 0; index < 3; ++index) {
      std::string name = titleNameCandidate(entry.title, entry.remark, index);
      FUZZ_CHECK(name.size() <= kNameSize);
      FUZZ_CHECK(cleanTypedName(forbiddenCharacters(), name) == name);
    }
  }
  if (bytes.find("<softwaredb") == std::string_view::npos) FUZZ_CHECK(!database.problem.empty());
  return 0;
}

#include "software_database_word.h"

#include "database_location.h"
#include "software_facts.h"

namespace kartuvo {

std::optional<std::string> softwareDatabaseWord(const RunState& run, const platform::ImageHash& hash) {
  const SoftwareDatabase& database = softwareDatabaseOfRun(run.console);
  // Without a database, or one that gave nothing, not knowing a dump says
  // nothing about it.
  if (database.entries.empty()) return std::nullopt;
  if (const SoftwareEntry* entry = findSoftware(database, hash.sha1)) return softwareFacts(run, *entry);
  return std::string(pick(run, {"ning\xA3n volcado con este SHA-1", "no dump with this SHA-1"}));
}

}  // namespace kartuvo

/*
 * Builds a list of places from an environment lookup and a platform flag, takes the first one that
 * is there and has readSoftwareDatabase read it. The lookup is a parameter, so the list can be
 * built for an invented environment; loadSoftwareDatabase passes the process's own.
 * softwareDatabaseOfRun keeps the loaded table in a static for later calls.
 */
#include "database_location.h"

#include "environment.h"
#include "files.h"
#include "notice.h"

namespace kartuvo {

std::vector<std::string> softwareDatabaseCandidates(const EnvironmentLookup& environment, bool windows) {
  std::vector<std::string> candidates;
  if (std::optional<std::string> chosen = environment("KARTUVO_SOFTWAREDB")) {
    // Set to nothing: the user wants no database, wherever one is.
    if (chosen->empty()) return candidates;
    candidates.push_back(*chosen);
  }
  // An empty variable counts as unset here; HOME set to "" would otherwise give
  // "/.openMSX/share/softwaredb.xml", a path at the root.
  auto under = [&](const char* variable, const char* rest) {
    std::optional<std::string> folder = environment(variable);
    if (folder && !folder->empty()) candidates.push_back(*folder + rest);
  };
  if (windows) {
    under("USERPROFILE", "\\Documents\\openMSX\\share\\softwaredb.xml");
    under("ProgramFiles", "\\openMSX\\share\\softwaredb.xml");
  } else {
    under("HOME", "/.openMSX/share/softwaredb.xml");
    candidates.push_back("/usr/share/openmsx/softwaredb.xml");
    candidates.push_back("/usr/local/share/openmsx/softwaredb.xml");
  }
  return candidates;
}

std::string findSoftwareDatabase(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    platform::PathKind kind = platform::PathKind::Missing;
    // A place that cannot even be looked at counts as there, so that
    // reading it says why.
    if (platform::pathKind(candidate, kind) != 0 || kind != platform::PathKind::Missing) return candidate;
  }
  return std::string();
}

SoftwareDatabase loadSoftwareDatabase(Console& screen) {
  std::string path = findSoftwareDatabase(
      softwareDatabaseCandidates(platform::environmentVariable, platform::windowsPaths()));
  if (path.empty()) return SoftwareDatabase{};
  SoftwareDatabase database = readSoftwareDatabase(path);
  if (!database.problem.empty()) tellWhy(screen, database.path + ": " + database.problem);
  return database;
}

// Later calls do not use their `screen`. If the first load throws, the static stays unset and the
// next call loads again.
const SoftwareDatabase& softwareDatabaseOfRun(Console& screen) {
  static const SoftwareDatabase database = loadSoftwareDatabase(screen);
  return database;
}

}  // namespace kartuvo

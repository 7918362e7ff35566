#include "check.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "check_report.h"
#include "command_interpreter.h"
#include "console.h"
#include "filed_image_learning.h"
#include "files.h"
#include "hash_file.h"
#include "image_signature.h"
#include "name_rules.h"
#include "native_commands.h"
#include "rom_catalogue.h"
#include "software_database_word.h"
#include "sites.h"
#include "text_file.h"

namespace kartuvo {

namespace {

using namespace check_sites;  // the location codes, sites.def

constexpr ImageSignatureSites kInboxSampling{kSiteOpenInboxImage, kSiteReadInboxSample, kSiteCloseInboxImage};
// Reading an image whole fails at one site, whichever step of it fails.
constexpr ImageSignatureSites kKnownHashing{kSiteHashKnownImage, kSiteHashKnownImage, kSiteHashKnownImage};
constexpr ImageSignatureSites kInboxHashing{kSiteHashInboxImage, kSiteHashInboxImage, kSiteHashInboxImage};

// Below this many images a run is over before a progress display would
// tell anything; above it a terminal shows at most this many dots.
constexpr std::size_t kProgressFrom = 200;
constexpr std::size_t kProgressDots = 32;

// A file of know/ and what the records say of it.
struct KnownImage {
  std::string name;  // the real file name
  ImageIdentity image;
  bool read = false;            // false: gone between the listing and its turn
  std::uint32_t record = 0;     // the record whose target file it is
  std::uint32_t holder = 0;     // the first record whose line holds its SHA-1
  bool changed = false;
  bool sameSignature = false;   // of a changed image: the record's signature
  bool renameSource = false;    // the image of a missing record, under another name
};

// A record with a line whose target file is not in know/.
struct MissingRecord {
  std::uint32_t record = 0;
  std::string targetName;  // code page 437, as messages show it
  std::string targetPath;  // know/<target> on this system
  SignatureBytes signature{};
  std::string sha1;
  std::size_t source = SIZE_MAX;  // the unnamed image of know/ that holds its SHA-1
};

std::string sha1Key(const platform::ImageHash& hash) {
  return std::string(reinterpret_cast<const char*>(hash.sha1.data()), hash.sha1.size());
}

// The .rom files of a folder; a folder that is not there (or is no folder)
// has none. One that cannot be read to its end ends the run.
std::vector<platform::RomFile> listImages(const char* folder, Site site) {
  std::vector<platform::RomFile> files;
  bool brokenOff = false;
  int error = platform::listRomFiles(folder, files, &brokenOff);
  if (error == 0) return files;
  if (!brokenOff && (error == ENOENT || error == ENOTDIR)) return {};
  failRun(ErrorNumber::PathFileAccessError, site, errnoCause(error, folder));
}

// Every image of know/ read whole once, with dots on a terminal's heading
// line as the reading goes.
std::vector<KnownImage> readKnownImages(const RunState& run) {
  std::vector<platform::RomFile> files = listImages("know", kSiteListKnow);
  const std::string folder = platform::resolvePath("know");
  Console& screen = run.console;
  printCheckHeading(run);
  const bool dots = screen.terminal() && files.size() >= kProgressFrom;
  std::size_t shown = 0;
  std::vector<KnownImage> images(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    images[i].name = files[i].name;
    images[i].read =
        readImageIdentity(folder + "/" + files[i].name, images[i].image, kKnownHashing, NotAFile::CountsAsAbsent);
    for (; dots && shown < (i + 1) * kProgressDots / files.size(); ++shown) screen.printText(".");
  }
  endCheckHeading(run);
  return images;
}

// Where a record's target file is among the images: its exact name, else
// the one image that matches it ignoring ASCII case (a folder copied from a
// FAT disk), as a lookup of the file would find it.
struct ImageNames {
  std::unordered_map<std::string, std::size_t> exact;
  std::unordered_map<std::string, std::size_t> folded;  // SIZE_MAX: more than one
};

ImageNames nameImages(const std::vector<KnownImage>& images) {
  ImageNames names;
  for (std::size_t i = 0; i < images.size(); ++i) {
    names.exact.emplace(images[i].name, i);
    auto [at, added] = names.folded.emplace(upperCaseAscii(images[i].name), i);
    if (!added) at->second = SIZE_MAX;
  }
  return names;
}

std::size_t findImage(const ImageNames& names, const std::string& fileName) {
  if (auto at = names.exact.find(fileName); at != names.exact.end()) return at->second;
  if (auto at = names.folded.find(upperCaseAscii(fileName)); at != names.folded.end()) return at->second;
  return SIZE_MAX;
}

// The SHA-1s of the images of inbox/ that have one of `signatures`: only
// those can be a missing record's image, so only those are read whole.
std::unordered_set<std::string> inboxHashes(const std::unordered_set<std::string>& signatures) {
  std::unordered_set<std::string> found;
  if (signatures.empty()) return found;
  const std::string folder = platform::resolvePath("inbox");
  for (const platform::RomFile& file : listImages("inbox", kSiteListInbox)) {
    const std::string path = folder + "/" + file.name;
    SignatureBytes signature{};
    if (!readImageSignature(path, signature, kInboxSampling)) continue;
    if (!signatures.count(std::string(signature.begin(), signature.end()))) continue;
    ImageIdentity image;
    if (readImageIdentity(path, image, kInboxHashing, NotAFile::CountsAsAbsent)) found.insert(sha1Key(image.hash));
  }
  return found;
}

using Sha1Index = std::unordered_multimap<std::string, std::size_t>;

// Each record once, in file order: its target file, its line, and which
// images hold its SHA-1. A record whose target file an earlier record has
// (the same name twice) is that record's repetition and says nothing new.
// Records without an image in their place are the missing ones.
std::vector<MissingRecord> matchRecords(const RomCatalogue& catalogue, HashFile& hashes,
                                        std::vector<KnownImage>& images, const Sha1Index& bySha1,
                                        CheckCounts& counts) {
  std::vector<MissingRecord> missing;
  const ImageNames names = nameImages(images);
  std::unordered_set<std::string> missingTargets;
  for (std::uint32_t n = 1; n <= catalogue.count; ++n) {
    const DatabaseRecord record = recordAt(catalogue, n);
    const std::string targetName = targetFileName(trimNameField(record.name));
    const std::string targetPath = hostFileOf("know\\" + targetName);
    const std::string fileName = targetPath.substr(targetPath.rfind('/') + 1);
    const HashLine* line = findHashLine(hashes.table, record.signature, record.name);
    if (line != nullptr) {
      auto [from, to] = bySha1.equal_range(sha1Key(line->hash));
      for (auto at = from; at != to; ++at)
        if (images[at->second].holder == 0) images[at->second].holder = n;
    }
    const std::size_t at = findImage(names, fileName);
    if (at != SIZE_MAX && images[at].read) {
      KnownImage& known = images[at];
      if (known.record != 0) continue;
      known.record = n;
      known.sameSignature = known.image.signature == record.signature;
      if (line != nullptr) known.changed = line->hash.sha1 != known.image.hash.sha1;
      else if (learnFiledImage(hashes, record, known.image)) ++counts.learned;
      else known.changed = true;  // not even the record's signature
      continue;
    }
    if (line == nullptr || !missingTargets.insert(fileName).second) continue;
    MissingRecord lost{n, targetName, targetPath, record.signature, sha1Key(line->hash)};
    missing.push_back(std::move(lost));
  }
  return missing;
}

// A missing record's image under a name no record gives (a rename that a
// kill interrupted) goes back to its target file. Returns the signatures whose images are looked for in inbox/ instead.
std::unordered_set<std::string> findRenameSources(std::vector<MissingRecord>& missing, const Sha1Index& bySha1,
                                                  std::vector<KnownImage>& images) {
  std::unordered_set<std::string> searched;
  for (MissingRecord& lost : missing) {
    auto [from, to] = bySha1.equal_range(lost.sha1);
    for (auto at = from; at != to && lost.source == SIZE_MAX; ++at) {
      KnownImage& known = images[at->second];
      if (known.record != 0 || known.renameSource) continue;
      known.renameSource = true;
      lost.source = at->second;
    }
    if (lost.source == SIZE_MAX) searched.insert(std::string(lost.signature.begin(), lost.signature.end()));
  }
  return searched;
}

// The changed images of records and the images no record names.
void reportImages(const RunState& run, const RomCatalogue& catalogue, const std::vector<KnownImage>& images,
                  CheckCounts& counts) {
  for (const KnownImage& known : images) {
    if (!known.read || known.renameSource) continue;
    if (known.record != 0) {
      if (!known.changed) continue;
      ++counts.changed;
      reportChangedImage(run, known.name, known.sameSignature, softwareDatabaseWord(run, known.image.hash));
      continue;
    }
    ++counts.unnamed;
    std::optional<std::string> holder;
    if (known.holder != 0) holder = trimNameField(recordAt(catalogue, known.holder).name);
    reportUnnamedImage(run, known.name, holder);
  }
}

}  // namespace

unsigned runCheck(const RunState& run) {
  // A link in the hash file's place stops the run before the first change.
  refuseAppendingThroughLink(kHashFilePath, kSiteHashFileLink);
  RomCatalogue catalogue;
  platform::PathKind databaseKind = platform::PathKind::Missing;
  if (int error = platform::pathKind(kDatabasePath, databaseKind)) failRunErrno(error, kDatabasePath, kSiteLookAtDatabase);
  // No database yet: no record (the closing summary makes the empty file).
  if (databaseKind != platform::PathKind::Missing) loadCatalogue(catalogue, false);
  HashFile hashes{run.console};
  loadHashFile(hashes);

  std::vector<KnownImage> images = readKnownImages(run);
  CheckCounts counts;
  Sha1Index bySha1;
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (!images[i].read) continue;
    ++counts.checked;
    bySha1.emplace(sha1Key(images[i].image.hash), i);
  }
  std::vector<MissingRecord> missing = matchRecords(catalogue, hashes, images, bySha1, counts);
  const std::unordered_set<std::string> searched = findRenameSources(missing, bySha1, images);
  reportImages(run, catalogue, images, counts);

  const std::unordered_set<std::string> waiting = inboxHashes(searched);
  const std::string knowFolder = platform::resolvePath("know");
  Console& screen = run.console;
  for (const MissingRecord& lost : missing) {
    if (lost.source != SIZE_MAX) {
      const std::string& name = images[lost.source].name;
      int error = platform::renameWithoutReplacing(knowFolder + "/" + name, lost.targetPath);
      if (error == 0) {
        ++counts.renamed;
        screen.printFileSystemText("know/" + name + " => " + lost.targetPath + " [ok]");
        screen.endLine();
      } else {
        ++counts.missing;
        reportRenameNotFinished(run, name, error);
      }
    } else if (waiting.count(lost.sha1)) {
      ++counts.waiting;
      reportWaitingImage(run, lost.targetName);
    } else {
      ++counts.missing;
      reportMissingImage(run, lost.targetName);
    }
  }

  syncHashFile(hashes);
  closeHashFile(hashes);
  printCheckCounts(run, counts);
  return counts.changed + counts.missing;
}

}  // namespace kartuvo

#include "database_sort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "exchange_order.h"
#include "rom_database.h"
#include "sort_progress.h"
#include "name_rules.h"
#include "files.h"
#include "file_work.h"
#include "console.h"
#include "failure.h"
#include "sites.h"

// The records are put in order in memory, in the order the exchange sort
// (for i: for j = i..count: if key(i) > key(j) swap) would leave them, and
// system/msx.dat is never written: the sorted file is built as the working
// copy system/msx.da0, flushed, read back and checked to hold exactly the
// records the database held, and only then renamed over system/msx.dat in
// one step. Anything that fails before the rename leaves the database as it
// was. Bytes after the last whole record stay at the end of the file.

namespace kartuvo {

namespace {

using namespace sort_sites;  // the location codes, sites.def

constexpr MessagePair kTitle{"Ordenando la base de datos ... ", "Shorting database ... "};
constexpr MessagePair kProgressLabel{"Completado:", "Done:"};

// Records written to the working copy per step, between progress updates.
constexpr std::uint32_t kRecordsPerWrite = 4096;

// The whole database file as it stands, in one read. Its full 64-bit length:
// a length cut to 32 bits would leave the end of a huge file out of the copy.
std::vector<unsigned char> readDatabase(const RomDatabase& db) {
  std::uint64_t size = 0;
  if (int error = platform::fileLength(db.file, size)) failRunErrno(error, db.path, kSiteDatabaseLength);
  std::vector<unsigned char> bytes(size);
  std::size_t got = 0;
  if (int error = platform::readAt(db.file, 0, bytes.data(), bytes.size(), got))
    failRunErrno(error, db.path, kSiteReadDatabase);
  bytes.resize(got);
  return bytes;
}

// Where each record's key, its name without the blanks around it, lies in
// its name field: the first byte in the low half, the length in the high
// one. Two bytes a record instead of a copy of every name.
std::vector<std::uint16_t> keySpans(const std::vector<unsigned char>& file, std::uint32_t count) {
  std::vector<std::uint16_t> spans(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    std::string_view field(reinterpret_cast<const char*>(file.data()) + std::size_t{k} * kRecordSize + kSignatureSize,
                           kNameSize);
    std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;  // an empty key
    std::size_t size = field.find_last_not_of(' ') - first + 1;
    spans[k] = static_cast<std::uint16_t>(first | size << 8);
  }
  return spans;
}

void writeSortedRecords(const platform::FileHandle& copy, const std::vector<unsigned char>& file,
                        const std::vector<std::uint32_t>& order, std::uint32_t first, std::uint32_t last) {
  std::vector<unsigned char> bytes(std::size_t{last - first + 1} * kRecordSize);
  for (std::uint32_t n = first; n <= last; ++n)
    std::memcpy(bytes.data() + std::size_t{n - first} * kRecordSize,
                file.data() + std::size_t{order[n - 1]} * kRecordSize, kRecordSize);
  if (int error = platform::writeAt(copy, std::uint64_t{first - 1} * kRecordSize, bytes.data(), bytes.size()))
    failRunErrno(error, copy.path, kSiteWriteRecords);
}

// Records compared per read of the working copy.
constexpr std::size_t kRecordsPerCheck = 8192;

// True when the working copy is the database file with its records in
// `order`: every record of the database used exactly once, every byte where
// it belongs, the bytes after the last record unchanged. The copy is read
// back a piece at a time, never held whole beside the database.
void checkWorkingCopy(const platform::FileHandle& copy, const std::vector<unsigned char>& file,
                      const std::vector<std::uint32_t>& order) {
  std::uint64_t size = 0;
  if (int error = platform::fileLength(copy, size)) failRunErrno(error, copy.path, kSiteCopyLength);
  if (size != file.size())
    failRun(ErrorNumber::DeviceIoError, kSiteCopySizeDiffers,
            fileCause(copy.path, "the sorted copy is not as long as the catalogue"));
  std::vector<bool> used(order.size(), false);
  std::vector<unsigned char> back(kRecordsPerCheck * kRecordSize);
  bool same = true;
  for (std::size_t first = 0; same && first < file.size(); first += back.size()) {
    std::size_t want = std::min(back.size(), file.size() - first);
    std::size_t got = 0;
    if (int error = platform::readAt(copy, first, back.data(), want, got))
      failRunErrno(error, copy.path, kSiteReadCopy);
    if (got != want) {
      same = false;
      break;
    }
    for (std::size_t at = 0; same && at < want; at += kRecordSize) {
      std::size_t n = (first + at) / kRecordSize;
      if (n >= order.size()) {
        // The bytes after the last whole record.
        same = std::memcmp(back.data() + at, file.data() + first + at, want - at) == 0;
        break;
      }
      std::uint32_t from = order[n];
      same = from < order.size() && !used[from] &&
             std::memcmp(back.data() + at, file.data() + std::size_t{from} * kRecordSize, kRecordSize) == 0;
      if (same) used[from] = true;
    }
  }
  if (!same)
    failRun(ErrorNumber::DeviceIoError, kSiteCopyDiffers,
            fileCause(copy.path, "the sorted copy does not hold the catalogue's records"));
}

// The catalogue as it stands and the order the sort gives its records.
struct SortJob {
  std::vector<unsigned char> file;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> order;
  bool moves = false;  // an order that moves nothing writes nothing
};

// A database that cannot be written is not replaced either: the run stops
// before anything is made.
SortJob readAndOrder() {
  SortJob job;
  RomDatabase db;
  open(db, kDatabasePath, kSiteOpenDatabase);
  if (db.access != platform::Access::ReadWrite) failRunRefused(db, kSiteDatabaseReadOnly);
  job.file = readDatabase(db);
  close(db, kSiteCloseDatabase);
  job.count = static_cast<std::uint32_t>(job.file.size() / kRecordSize);

  const std::vector<std::uint16_t> spans = keySpans(job.file, job.count);
  const char* names = reinterpret_cast<const char*>(job.file.data()) + kSignatureSize;
  job.order = exchangeSortOrder(job.count, [&](std::uint32_t k) {
    return std::string_view(names + std::size_t{k} * kRecordSize + (spans[k] & 0xFF), spans[k] >> 8);
  });
  for (std::uint32_t n = 0; n < job.count && !job.moves; ++n) job.moves = job.order[n] != n;
  return job;
}

// Where the working copy is made. It is renamed over the file the database
// is, so it is made in that file's folder: a database that is a symbolic
// link into another file system gets its copy there (a name of this run's
// own beside it), since a rename cannot cross file systems.
std::string workingCopyPath(const std::string& target) {
  if (target == platform::resolvePath(kDatabasePath)) return kWorkingCopyPath;
  // Copies that killed sorts left there: nothing else ever removes them.
  platform::removeAbandonedCopies(target, ".da0");
  return platform::copyNameOfThisRun(target, ".da0");
}

// The working copy is a scratch file like every replacement: a new file,
// never one that was there (a link planted under its name included), thrown
// away when the run is cut short, so that no half-written copy is left.
void openWorkingCopy(const std::string& copyPath, const std::string& target, platform::NewFile& working) {
  int error = platform::createScratchFile(copyPath, platform::Access::ReadWrite, working.handle);
  if (error == EEXIST && copyPath != kWorkingCopyPath) {
    // Left by a killed run of an earlier process of this number: no live
    // process has it, so no other run is writing that file.
    (void)platform::removeFile(copyPath);
    error = platform::createScratchFile(copyPath, platform::Access::ReadWrite, working.handle);
  }
  if (error) failRunErrno(error, copyPath, kSiteCreateCopy);
  working.target = target;
}

// The records in their order, a step at a time between progress updates;
// only the progress when nothing moves.
void writeWorkingCopy(const RunState& run, const SortJob& job, const platform::NewFile& working) {
  SortProgress progress{run.console};
  progress.label = pick(run, kProgressLabel);
  progress.count = job.count;
  for (std::uint32_t first = 1; first <= job.count;) {
    std::uint32_t last = job.count - first < kRecordsPerWrite ? job.count : first + kRecordsPerWrite - 1;
    progress.showPasses(first, last);
    if (job.moves) writeSortedRecords(working.handle, job.file, job.order, first, last);
    first = last + 1;
  }
  progress.finish();
}

// The bytes after the last record, then the copy on the disk, read back and
// checked, given the database's owner and permissions and closed.
void finishWorkingCopy(const SortJob& job, platform::NewFile& working) {
  platform::FileHandle& copy = working.handle;
  std::size_t tail = std::size_t{job.count} * kRecordSize;
  if (tail < job.file.size()) {
    if (int error = platform::writeAt(copy, tail, job.file.data() + tail, job.file.size() - tail))
      failRunErrno(error, copy.path, kSiteWriteTail);
  }
  if (int error = platform::syncFile(copy)) failRunErrno(error, copy.path, kSiteSyncCopy);
  checkWorkingCopy(copy, job.file, job.order);
  // The replaced database keeps its owner, as far as this process may set
  // it (a sort run by root leaves the catalogue its owner's), and its
  // permissions.
  platform::giveOwner(copy, platform::ownerOf(kDatabasePath));
  unsigned mode = 0;
  if (int error = platform::permissionBits(kDatabasePath, mode))
    failRunErrno(error, kDatabasePath, kSiteDatabaseMode);
  if (int error = platform::setPermissionBits(copy, mode)) failRunErrno(error, working.handle.path, kSiteCopyMode);
  // Only the very file written and checked here goes into place, never
  // whatever else may have been put under its name meanwhile.
  bool same = false;
  if (int error = platform::stillNamesFile(copy, working.handle.path, same))
    failRunErrno(error, working.handle.path, kSiteCopyReplaced);
  if (!same) {
    working.placed = true;  // what is there now is not ours to remove
    failRun(ErrorNumber::DeviceIoError, kSiteCopyReplaced,
            fileCause(working.handle.path, "the sorted copy was replaced by another file"));
  }
  if (int error = platform::closeFile(copy)) failRunErrno(error, working.handle.path, kSiteCloseCopy);
}

}  // namespace

void runDatabaseSort(const RunState& run) {
  Console& screen = run.console;
  screen.clearScreen();
  screen.moveCursor(1, 1);
  screen.printText(pick(run, kTitle));
  screen.flush();

  const SortJob job = readAndOrder();
  // A working copy left by an interrupted sort is the program's own scratch
  // file; the database is whole beside it.
  if (int error = platform::removeFile(kWorkingCopyPath); error != 0 && error != ENOENT)
    failRunErrno(error, kWorkingCopyPath, kSiteRemoveLeftover);
  const std::string target = platform::followLinks(kDatabasePath);
  const std::string copyPath = workingCopyPath(target);
  platform::NewFile working;
  if (job.moves) openWorkingCopy(copyPath, target, working);
  writeWorkingCopy(run, job, working);
  if (job.moves) finishWorkingCopy(job, working);
  screen.endLine();

  if (job.moves) {
    if (int error = platform::renamePath(copyPath, target))
      failRunErrno(error, kDatabasePath, kSiteReplaceDatabase);
    working.placed = true;
  }
}

}  // namespace kartuvo

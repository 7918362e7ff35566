#include "failure.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "files.h"
#include "terminal.h"
#include "console.h"

namespace kartuvo {

namespace {

std::vector<OpenFileEntry>& openFiles() {
  static std::vector<OpenFileEntry> files;
  return files;
}

constexpr const char* kStartHint =
    "this folder is not a Kartuvo catalogue yet; start one with: "
    "mkdir -p system inbox know && kartuvo -ENGLISH (or -SPANISH)";

// No system/ folder, or no system/lang.dat in it. A folder that cannot be
// looked at is not called new.
bool outsideACatalogue() {
  platform::PathKind kind;
  if (platform::pathKind("system", kind) != 0) return false;
  if (kind != platform::PathKind::Folder) return true;
  return platform::pathKind("system/lang.dat", kind) == 0 && kind == platform::PathKind::Missing;
}

// Closes every file still open, flushing what waits in its buffer; then, when
// a person sits at the terminal, waits for a key so the report can be read.
// The cause follows on standard error, after the report, so that it is the
// last thing a terminal shows and comes after the report when both streams
// go to one file; it is written even when standard output is gone.
[[noreturn]] void finishReport(int status, const FailureCause* cause) {
  std::vector<OpenFileEntry> files = openFiles();
  openFiles().clear();
  for (auto it = files.rbegin(); it != files.rend(); ++it) it->closeForFailure(it->file);
  Console& screen = console();
  if (platform::standardInputIsTerminal() && platform::standardOutputIsTerminal()) {
    {
      // Raw mode first, so that a key pressed while the prompt appears is
      // not echoed onto the report; it ends before the program does.
      platform::RawMode raw;
      screen.endLine();
      screen.printText("Hit any key to return to system");
      screen.flush();
      platform::sleepMilliseconds(300);
      platform::discardTypeAhead();
      unsigned char key;
      platform::readKeyByte(key, -1);
      // The rest of a key that sends several bytes must not reach the shell.
      platform::sleepMilliseconds(50);
      platform::discardTypeAhead();
    }
    screen.endLine();
  }
  screen.flush();
  if (cause) {
    std::string lines = diagnosticLines(*cause);
    platform::writeStandardError(lines.data(), lines.size());
  }
  platform::exitProcess(status);
}

constexpr std::size_t kMemoryReserve = 256 * 1024;
char* memoryReserve = nullptr;
Site outOfMemorySite{};
bool reportingOutOfMemory = false;

// The new-handler: called when an allocation cannot be served.
void outOfMemory() {
  // Even the report could not get its memory: end with the status at least.
  if (reportingOutOfMemory) platform::exitProcess(1);
  reportingOutOfMemory = true;
  delete[] memoryReserve;
  memoryReserve = nullptr;
  failRun(ErrorNumber::OutOfMemory, outOfMemorySite, {"", systemErrorText(ENOMEM)});
}

}  // namespace

void reportFailedAllocations(Site site) {
  outOfMemorySite = site;
  std::set_new_handler(outOfMemory);
  if (!memoryReserve) memoryReserve = new char[kMemoryReserve];
}

std::string errorText(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::IllegalFunctionCall: return "Illegal function call";
    case ErrorNumber::OutOfMemory: return "Out of memory";
    case ErrorNumber::OutOfStringSpace: return "Out of string space";
    case ErrorNumber::BadFileNameOrNumber: return "Bad file name or number";
    case ErrorNumber::FileNotFound: return "File not found";
    case ErrorNumber::BadFileMode: return "Bad file mode";
    case ErrorNumber::FileAlreadyOpen: return "File already open";
    case ErrorNumber::DeviceIoError: return "Device I/O error";
    case ErrorNumber::DiskFull: return "Disk full";
    case ErrorNumber::InputPastEndOfFile: return "Input past end of file";
    case ErrorNumber::BadRecordNumber: return "Bad record number";
    case ErrorNumber::BadFileName: return "Bad file name";
    case ErrorNumber::TooManyFiles: return "Too many files";
    case ErrorNumber::PermissionDenied: return "Permission denied";
    case ErrorNumber::DiskNotReady: return "Disk not ready";
    case ErrorNumber::DiskMediaError: return "Disk-media error";
    case ErrorNumber::PathFileAccessError: return "Path/File access error";
    case ErrorNumber::PathNotFound: return "Path not found";
  }
  return "Unprintable error";
}

std::string siteCode(Site site) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(site.segment),
                static_cast<unsigned>(site.offset));
  return text;
}

ErrorNumber errorNumberForErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT: {
      std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return ErrorNumber::FileNotFound;
      platform::PathKind kind;
      if (platform::pathKind(path.substr(0, slash), kind) == 0 && kind == platform::PathKind::Folder)
        return ErrorNumber::FileNotFound;
      return ErrorNumber::PathNotFound;
    }
    case ENOTDIR: return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:  // a FIFO, device or socket where a file should be
      return ErrorNumber::PathFileAccessError;
    case EROFS:
    case EBUSY:
    case ETXTBSY: return ErrorNumber::PermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorNumber::DiskFull;
    case EMFILE:
    case ENFILE: return ErrorNumber::TooManyFiles;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ: return ErrorNumber::BadFileName;
    case EBADF: return ErrorNumber::BadFileMode;
    case ENOMEM: return ErrorNumber::OutOfMemory;
    case EIO:
    default: return ErrorNumber::DeviceIoError;
  }
}

std::string systemErrorText(int error) { return platform::errorText(error); }

FailureCause fileCause(const std::string& path, std::string detail) {
  return {platform::resolvePath(path), std::move(detail)};
}

FailureCause errnoCause(int error, const std::string& path) { return fileCause(path, systemErrorText(error)); }

std::string diagnosticLines(const FailureCause& cause) {
  std::string lines = "kartuvo: ";
  if (!cause.subject.empty()) lines += cause.subject + ": ";
  lines += cause.detail + "\n";
  if (outsideACatalogue()) lines += std::string("kartuvo: ") + kStartHint + "\n";
  return lines;
}

void failRun(ErrorNumber number, Site site, const FailureCause& cause) {
  Console& screen = console();
  screen.endLine();
  screen.printLine(errorText(number) + " in module KARTUVO  at address " + siteCode(site));
  finishReport(1, &cause);
}

void failRunErrno(int error, const std::string& path, Site site) {
  failRun(errorNumberForErrno(error, path), site, errnoCause(error, path));
}

void failBreak() {
  Console& screen = console();
  screen.printLine("*Break*");
  finishReport(130, nullptr);
}

void registerOpenFile(void* file, void (*closeForFailure)(void*)) {
  openFiles().push_back({closeForFailure, file});
}

void unregisterOpenFile(void* file) {
  auto& files = openFiles();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (it->file == file) {
      files.erase(it);
      return;
    }
  }
}

}  // namespace kartuvo

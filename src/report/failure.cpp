#include "failure.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "files.h"
#include "terminal.h"

namespace kartuvo {

namespace {

constexpr std::size_t kMemoryReserve = 256 * 1024;
char* memoryReserve = nullptr;
Site outOfMemorySite{};
bool reporting = false;  // the report is being printed: the way out is taken
bool catching = false;   // the run's course is under way: a std::bad_alloc is caught at its top

// Where no report can be made (before the run's course, or when even the
// report's own memory cannot be had): one line that needs no memory.
[[noreturn]] void endOutOfMemory() {
  constexpr char kLine[] = "kartuvo: out of memory\n";
  (void)platform::writeStandardError(kLine, sizeof kLine - 1);
  platform::exitProcess(1);
}

// The new-handler: called when an allocation cannot be served. The reserve
// goes back first. The std::bad_alloc it throws is an empty object, which
// the runtime places in that memory or in its own emergency store; the
// steps it leaves free theirs on the way to the top of the run. Where no
// exception may leave (the report itself, a destructor run on the way out)
// the allocation is tried once more with the reserve given back, and when
// even that cannot be served the run ends with its status at least.
void outOfMemory() {
  bool hadReserve = memoryReserve != nullptr;
  delete[] memoryReserve;
  memoryReserve = nullptr;
  if (!catching) endOutOfMemory();
  if (reporting || std::uncaught_exceptions() > 0) {
    if (hadReserve) return;
    endOutOfMemory();
  }
  throw std::bad_alloc();
}

// In place before any static object of the program is made, so that from
// the first allocation on none fails without the program's own word.
struct EarlyHandler {
  EarlyHandler() { std::set_new_handler(outOfMemory); }
};
#if defined(__GNUC__)
[[gnu::init_priority(101)]]
#endif
EarlyHandler earlyHandler;

}  // namespace

bool outsideACatalogue() {
  platform::PathKind kind;
  if (platform::pathKind("system", kind) != 0) return false;
  if (kind != platform::PathKind::Folder) return true;
  return platform::pathKind("system/lang.dat", kind) == 0 && kind == platform::PathKind::Missing;
}

std::string startHintLine() {
  return "kartuvo: this folder is not a Kartuvo catalogue yet; start one with: kartuvo -ENGLISH (or -SPANISH)\n";
}

void reportFailedAllocations(Site site) {
  outOfMemorySite = site;
  std::set_new_handler(outOfMemory);
  if (!memoryReserve) memoryReserve = new char[kMemoryReserve];
  catching = true;
}

void enterReport() { reporting = true; }

RunFailure outOfMemoryFailure() {
  enterReport();
  return {ErrorNumber::OutOfMemory, outOfMemorySite, {"", systemErrorText(ENOMEM)}};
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
#ifdef EDQUOT  // no disk quotas on Windows
    case EDQUOT:
#endif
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

std::string diagnosticLine(const FailureCause& cause) {
  std::string line = "kartuvo: ";
  if (!cause.subject.empty()) line += cause.subject + ": ";
  return line + cause.detail + "\n";
}

std::string diagnosticLines(const FailureCause& cause) {
  std::string lines = diagnosticLine(cause);
  if (outsideACatalogue()) lines += startHintLine();
  return lines;
}

void failRun(ErrorNumber number, Site site, const FailureCause& cause) {
  throw RunFailure{number, site, cause};
}

void failRunErrno(int error, const std::string& path, Site site) {
  failRun(errorNumberForErrno(error, path), site, errnoCause(error, path));
}

void failBreak() {
  RunFailure failure;
  failure.userBreak = true;
  throw failure;
}

std::string reportLine(const RunFailure& failure) {
  if (failure.userBreak) return "*Break*";
  return errorText(failure.number) + " in module KARTUVO  at address " + siteCode(failure.site);
}

}  // namespace kartuvo

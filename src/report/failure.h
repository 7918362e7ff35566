// The fatal error report: how a run ends when a file, device or console
// operation fails. The failing step calls failRun, which throws a RunFailure;
// the top of the run catches it, so that every step on the way lets go of
// what it holds (files closed, replacements never finished thrown away, the
// terminal back in its own mode, the catalogue unlocked), and only then
// prints the report from it and ends the run with its exit status.
//
// Every failure also says what failed, in the terms of this system: after
// the report (and before its key wait at a terminal) one line goes to
// standard error,
//
//   kartuvo: system/lang.dat: No such file or directory
//
// "kartuvo: ", the cause's subject, ": ", its detail. The subject is a path
// as it is found on disk ("system/msx.dat", "SYSTEM/MSX.DAT" in a tree from a
// FAT disk), or what else failed ("standard input", "screen"); the detail is
// the system's text for an errno, or, for a failure that is no system error,
// a short text of the same kind ("end of input before an answer"). So a new
// failure needs no more than a location code in sites.def and
//
//   failRunErrno(error, path, site);                       // a failed system call
//   failRun(ErrorNumber::DeviceIoError, site,
//           fileCause(path, "the sorted copy does not hold the catalogue's records"));
//   failRun(ErrorNumber::InputPastEndOfFile, site,
//           {kStandardInput, "end of input before an answer"});
//
// When the current folder is no catalogue folder yet (no system/ folder or
// no system/lang.dat), a second line tells how to start one. *Break* is the
// user's own doing and gets no line; its exit status, 130, says it.
#pragma once

#include <cstdint>
#include <string>

namespace kartuvo {

enum class ErrorNumber : std::uint16_t {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  OutOfStringSpace = 14,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// A place in the program that can fail, shown as "SSSS:OOOO" in the report.
// Each module owns one segment; each failing call in it has its own offset,
// so a report tells exactly which step failed. The codes are listed, with
// where each is raised, in sites.def (named through sites.h).
struct Site {
  std::uint16_t segment;
  std::uint16_t offset;
};

// The report's text for a number; "Unprintable error" for one without text.
std::string errorText(ErrorNumber number);
// "0010:0003" for {0x10, 3}.
std::string siteCode(Site site);

// Which ErrorNumber an errno of the file system stands for. A missing entry
// is "File not found" when its folder exists and "Path not found" otherwise,
// so the path of the failed call is needed.
ErrorNumber errorNumberForErrno(int error, const std::string& path);

// What failed: the line on standard error is "kartuvo: subject: detail"
// ("kartuvo: detail" when there is no subject).
struct FailureCause {
  std::string subject;
  std::string detail;
};

inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";
// The input ended where a prompt waits for its answer.
inline constexpr const char* kEndBeforeAnswer = "end of input before an answer";

// The system's own text for an errno ("No such file or directory").
std::string systemErrorText(int error);
// A cause whose subject is a file: `path` as it is found on disk.
FailureCause fileCause(const std::string& path, std::string detail);
// The cause of a failed system call on `path`: the system's text for `error`.
FailureCause errnoCause(int error, const std::string& path);

// "kartuvo: subject: detail" and a line feed.
std::string diagnosticLine(const FailureCause& cause);
// The line (or, outside a catalogue folder, the two lines) that follows the
// report on standard error, each ended by a line feed.
std::string diagnosticLines(const FailureCause& cause);

// No system/ folder, or no system/lang.dat in it: the folder is no catalogue
// yet. A folder that cannot be looked at is not called new.
bool outsideACatalogue();
// The line on standard error, ended by a line feed, that tells how to start
// a catalogue in such a folder.
std::string startHintLine();

// A run cut short, on its way to the top of the run: what its report says.
// Nothing but the top of the run catches it.
struct RunFailure {
  ErrorNumber number = ErrorNumber::IllegalFunctionCall;
  Site site{};
  FailureCause cause;
  bool userBreak = false;  // Ctrl+C at a prompt: "*Break*", no cause
};

// Ends the run with the report for `number` at `site`: throws the RunFailure.
[[noreturn]] void failRun(ErrorNumber number, Site site, const FailureCause& cause);
// failRun for a failed file-system call on `path`: the number and the cause
// both come from the errno.
[[noreturn]] void failRunErrno(int error, const std::string& path, Site site);
// Ctrl+C at a prompt: "*Break*" in place of the report line, exit status 130.
[[noreturn]] void failBreak();

// The report's line: "Disk full in module KARTUVO  at address 0301:0008", or
// "*Break*".
std::string reportLine(const RunFailure& failure);

// The report is being printed from now on: an allocation that fails there
// no longer throws (the way out is taken already), it ends the run with its
// status when even the reserve is spent.
void enterReport();

// From now on an allocation that fails ends the run with the report for
// "Out of memory" at `site`: the new-handler gives back a reserve kept aside
// from here on, so that the way out and the report have the memory they
// need, and throws std::bad_alloc, which the top of the run turns into that
// report: the failure outOfMemoryFailure gives (it enters the report).
void reportFailedAllocations(Site site);
RunFailure outOfMemoryFailure();

}  // namespace kartuvo

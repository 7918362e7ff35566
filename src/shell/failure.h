// The fatal error report: how a run ends when a file, device or console
// operation fails. Nothing in the program traps a failure; the failing step
// calls failRun, which prints the report and ends the run.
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
// Each source file owns one segment; each failing call in it has its own
// offset, so a report tells exactly which step failed.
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

// Prints the fatal error report and ends the run with exit status 1.
[[noreturn]] void failRun(ErrorNumber number, Site site);
// failRun for a failed file-system call on `path`.
[[noreturn]] void failRunErrno(int error, const std::string& path, Site site);
// Ctrl+C at a prompt: "*Break*" in place of the report line, exit status 130.
[[noreturn]] void failBreak();

// Something that must be flushed and closed when a run is cut short: the
// text files register here while they are open.
struct OpenFileEntry {
  void (*closeForFailure)(void* file);
  void* file;
};
void registerOpenFile(void* file, void (*closeForFailure)(void*));
void unregisterOpenFile(void* file);

}  // namespace kartuvo

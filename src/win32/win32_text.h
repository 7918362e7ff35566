// What the Win32 files of the platform layer share: the program's paths and
// names (UTF-8, "/" between folders) as the wide strings of the Win32 API
// and back, and the system's error codes as the errno values the rest of the
// program knows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace kartuvo::platform {

// UTF-8 to UTF-16. Bytes that are no UTF-8 come out as U+FFFD.
std::wstring wideText(const std::string& text);
// The same, "/" written as "\". U+FFFD, which no file name of the system
// holds, stands for bytes that are no UTF-8.
std::wstring widePath(const std::string& path);
// UTF-16 to UTF-8 (a name from a folder listing).
std::string narrowName(const wchar_t* name, int length = -1);

// The errno of a Win32 error code: ERROR_FILE_NOT_FOUND is ENOENT, a disk
// full is ENOSPC, a refused access EACCES, a name the system refuses EINVAL.
int errnoOf(DWORD error);
// errnoOf(GetLastError()).
int lastErrno();

// A FILETIME (100 ns since 1601) as seconds since the epoch.
std::int64_t unixSeconds(const FILETIME& time);

// The system handle behind a FileHandle's descriptor.
HANDLE systemHandle(int fd);

}  // namespace kartuvo::platform

// Text files: lines of code page 437 bytes ended by CR LF on writing; on
// reading a CR (with an LF right after it) ends a line, a lone LF stays in the
// line, NUL bytes are dropped and a Ctrl-Z byte is the end of the file.
//
// A file opened for writing is written to a new file beside it and renamed
// into place when it is closed, so the old contents stay whole until the new
// ones are complete; a run cut short leaves the old file as it was (the new
// one goes with the TextFile on the way to the report).
//
// A file opened for appending gets every write at its end. Ctrl-Z bytes that
// end it (the DOS end-of-file mark, or a run of them padding its last 128
// bytes) are taken off first; a Ctrl-Z with text after it stays as it is.
#pragma once

#include <cstdint>
#include <string>

#include "files.h"
#include "failure.h"

namespace kartuvo {

enum class TextMode { Reading, Writing, Appending };

struct TextFile {
  platform::FileHandle handle;
  TextMode mode = TextMode::Reading;
  std::string path;          // the name the program uses
  std::string targetPath;    // Writing: the file that the new contents replace
  std::uint64_t device = 0, inode = 0;  // identity, for "File already open"
  std::uint64_t position = 0;           // next byte to read or write
  std::uint64_t length = 0;             // bytes in the file (Reading, Appending)
  std::string buffer;                   // read-ahead or bytes waiting to be written
  std::size_t bufferStart = 0;          // Reading: next unread byte of buffer
  bool atCtrlZ = false;                 // Reading: a Ctrl-Z ended the file

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // A file never closed (a run cut short): appended lines are written, an
  // unfinished replacement is thrown away, the file is closed.
  ~TextFile();
};

// How a file written anew treats a symbolic link in its place: a setting
// that the user linked elsewhere on purpose (the language file) is written
// where the link leads and the link stays; a file that the program makes
// for itself (the listing, the image list, list.txt) replaces the link, so
// that a link planted there never makes a run write over another file.
enum class LinkInPlace { Followed, Replaced };

// Each takes the place in the program that reports a failure.
void openTextForReading(TextFile& file, const std::string& path, Site site);
void openTextForWriting(TextFile& file, const std::string& path, Site site,
                        LinkInPlace link = LinkInPlace::Replaced);
// A file that is appended to is never opened through a symbolic link (nor a
// Windows reparse point): a link there ends the run with the report for
// "Path/File access error" before anything is written.
void openTextForAppending(TextFile& file, const std::string& path, Site site);
// The same refusal on its own, for a command that checks the file it will
// append to before it changes anything.
void refuseAppendingThroughLink(const std::string& path, Site site);
void closeText(TextFile& file, Site site);

void writeTextLine(TextFile& file, const std::string& text, Site site);
// Writes the lines that wait in the buffer to the file now, for a file whose
// lines must be on disk as soon as they are written (the rename log).
void flushText(TextFile& file, Site site);
// Appending: the file's length with every line written so far.
std::uint64_t appendedLength(const TextFile& file);
// Appending: writes what waits in the buffer to the file now, in one write.
// Returns the errno of a failure, for the caller to take the lines back first.
[[nodiscard]] int writeAppendedText(TextFile& file);
// Appending: writes what waits in the buffer and brings the file's bytes to
// the disk, so that a crash of the machine keeps them too. Returns the errno
// of a failure, for the caller to take the lines back first.
[[nodiscard]] int syncAppendedText(TextFile& file);
// Appending: takes off everything after `length` (lines written since the
// length was taken), on the disk too. Returns the errno of a failure.
[[nodiscard]] int cutAppendedText(TextFile& file, std::uint64_t length);
std::string readTextLine(TextFile& file, Site site);
// The start of the next line for a file of which only that matters, whatever
// its size: at most `longest` bytes of it, and the file read no further than
// its next 64 KiB. The rest of the line is left unread.
std::string readTextLineStart(TextFile& file, std::size_t longest, Site site);
[[nodiscard]] bool atEndOfFile(TextFile& file, Site site);

}  // namespace kartuvo

// The file system/hashes.txt (lines as hash_lines.h reads and writes them):
// read whole once, appended to a line at a time, rewritten whole.
//
// A missing file is a catalogue from before, or from DOS: an empty table.
// A line is appended whole, in one write to the file opened for appending,
// and the first append of a run first cuts a torn last line away (the bytes
// after the last LF, left by a run killed in the middle of its write). A
// rewrite goes through a new file beside it that is renamed into place, as
// every replacement does, so a kill leaves the old file or the new one.
// Every failure ends the run with the fatal error report, but one: where the
// file cannot be made, or a rewrite cannot be made, for want of permission
// (a catalogue the user may read but whose folder system/ is not theirs),
// the run goes on without that write and standard error says so once; the
// lines the run learned stay in its table, and what the file keeps is
// outdone by the rules of the lines.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"
#include "files.h"
#include "hash_lines.h"

namespace kartuvo {

inline constexpr const char* kHashFilePath = "system/hashes.txt";

struct HashFile {
  explicit HashFile(Console& screen) : console(screen) {}
  Console& console;  // the run's: a write not made is told there
  std::string path = kHashFilePath;
  HashTable table;
  std::size_t unreadable = 0;       // lines of the file that were no line
  platform::FileHandle appending;   // open from the run's first append on
  bool tornLineCut = false;         // the run's first append has looked for a torn line
  bool unwritable = false;          // could not be made: the run goes on without it
  bool toldNotWritten = false;      // standard error has said so
  // A dry run: lines go to the table alone; the file is read and looked at,
  // never written, and a torn last line stays.
  bool writesNothing = false;
};

// What an append changed, for taking it back.
struct AppendedHashLine {
  std::uint64_t lengthBefore = 0;
  HashLine line;          // the line appended
  bool replaced = false;  // the key had a line, which `previous` holds
  HashLine previous;
  bool written = true;    // false when the file could not be made
};

// A symbolic link in the file's place stops the run, before the command
// changes anything: no line is ever appended through one.
void refuseHashFileThroughLink(const HashFile& file);
// Where the file exists, opens it for the appends to come, before anything
// is asked: a file that may not be written ends the run here with the very
// report the first append would end it with.
void prepareHashFileForAppending(HashFile& file);

// Reads the whole file into the table.
void loadHashFile(HashFile& file);
// Appends the line to the file and puts it into the table.
AppendedHashLine appendHashLine(HashFile& file, const HashLine& line);
// Takes an appended line off the file's end again and gives its key back
// the line it had (a step the line was written for did not happen).
void takeBackHashLine(HashFile& file, const AppendedHashLine& appended);
// Brings what was appended to the disk, once, when the run's appends are done.
void syncHashFile(HashFile& file);
// Closes the file that the appends went to, if any.
void closeHashFile(HashFile& file);
// Writes the table as the whole file, in its order, through a new file that
// takes the old one's place.
void rewriteHashFile(HashFile& file);

}  // namespace kartuvo

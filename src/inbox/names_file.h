// The names file of -AUTO --names: lines "<file name in inbox/> TAB <name>",
// so that a script names images by file, never by position. Each line is
// UTF-8 where it is well-formed UTF-8, code page 437 bytes otherwise; empty
// lines and lines starting with "#" are comments. The name is cleaned as a
// title from the software database is (commas and quotes are characters
// like the others). What a line says is judged here; whether its file is in
// inbox/ and its name free is -AUTO's to judge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kartuvo {

struct NamesFileLine {
  unsigned number = 0;   // its line number in the file, from 1
  std::string fileName;  // UTF-8, as the file system names a file
  std::string name;      // the stored form of the name (code page 437), cleaned
  std::string problem;   // why the line is refused by itself; "" when it is not
};

// The lines of the file's bytes that are no comment, in file order. A line
// ends at LF, a CR before it is the DOS line end; a UTF-8 byte order mark at
// the start is no part of the first line; blanks around the name are no part
// of it.
std::vector<NamesFileLine> parseNamesFile(std::string_view bytes);

// Reads the whole file `path` (the name as the command line gave it) and
// parses it; a file that cannot be read ends the run with the report.
std::vector<NamesFileLine> readNamesFile(const std::string& path);

}  // namespace kartuvo

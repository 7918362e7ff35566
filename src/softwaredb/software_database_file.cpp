// Reading the database's file in one go, through the file layer, apart
// from the parsing, which needs no file.
#include <cstdint>

#include "files.h"
#include "software_database.h"

namespace kartuvo {

SoftwareDatabase readSoftwareDatabase(const std::string& path) {
  std::string document;
  platform::FileHandle file;
  int error = platform::openFile(path, platform::OpenRequest{}, file);
  std::uint64_t length = 0;
  if (!error) error = platform::fileLength(file, length);
  if (!error) {
    document.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    error = platform::readAt(file, 0, document.data(), document.size(), got);
    document.resize(got);
  }
  if (file.isOpen()) {
    int closeError = platform::closeFile(file);
    if (!error) error = closeError;
  }
  SoftwareDatabase database;
  if (error) {
    database.problem = platform::errorText(error);
  } else {
    database = parseSoftwareDatabase(document);
  }
  database.path = path;
  return database;
}

}  // namespace kartuvo

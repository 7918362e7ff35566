// Shared pieces of the fuzz targets: a scratch folder that is the current
// folder of the whole fuzzing process (the readers take relative paths), and
// a check that stops the run with a message, which libFuzzer reports as a
// failure with the input that caused it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kartuvo::fuzz {

// Makes a fresh folder under $TMPDIR (or /tmp), enters it and sends the
// program's own console output to /dev/null. Called once, from
// LLVMFuzzerInitialize. The folder is left for the system's cleaning: a
// fuzzing run may end at any moment.
inline void enterScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kartuvo-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) {
    std::perror("kartuvo fuzz: scratch folder");
    std::abort();
  }
  int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0) {
    ::dup2(null, 1);
    ::close(null);
  }
}

// Writes the bytes as the whole file `path`.
inline void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

inline std::string readWholeFile(const std::string& path) {
  std::string all;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return all;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return all;
}

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace kartuvo::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::kartuvo::fuzz::broken(#condition, __FILE__, __LINE__))

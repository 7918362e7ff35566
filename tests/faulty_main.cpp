// The program with a fault plan for its file layer, taken from the
// environment variable KARTUVO_FAULTS (see fault_plan.h for its form). Only
// the tests build and run this; the installed program has no such switch.
//
// KARTUVO_OPERATION_COUNT names a file whose first 8 bytes count the file
// operations of the run as it goes (a shared mapping, so the count is there
// whichever way the run ends, a kill included).
//
// KARTUVO_PAUSE_FIFOS ("arrived:release", two named pipes) is the pause of a
// "=PAUSE" rule: the run writes a byte into the first, then waits for a byte
// from the second, so that a test knows it is held there and lets it go on
// (POSIX only: the Windows build has the plan and the count, not the pause).
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "run.h"

namespace {

#ifdef _WIN32

// The count in a mapping of the file, which outlives the process however it
// ends; nullptr when the file cannot be mapped.
std::uint64_t* sharedCounter(const char* path) {
  HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE mapping = ::CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, sizeof(std::uint64_t), nullptr);
  ::CloseHandle(file);
  if (!mapping) return nullptr;
  void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(std::uint64_t));
  ::CloseHandle(mapping);
  return static_cast<std::uint64_t*>(view);
}

#else

std::uint64_t* sharedCounter(const char* path) {
  int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  void* shared = fd < 0 || ::ftruncate(fd, sizeof(std::uint64_t)) != 0
                     ? MAP_FAILED
                     : ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (fd >= 0) ::close(fd);
  return shared == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(shared);
}

std::string arrivedFifo, releaseFifo;

void pauseHere() {
  int arrived = ::open(arrivedFifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (arrived >= 0) {
    char byte = 'P';
    if (::write(arrived, &byte, 1) != 1) std::perror("kartuvo_faulty: pause");
    ::close(arrived);
  }
  int release = ::open(releaseFifo.c_str(), O_RDONLY | O_CLOEXEC);
  if (release >= 0) {
    char byte;
    while (::read(release, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(release);
  }
}

#endif

}  // namespace

int main(int argc, char** argv) {
  if (const char* plan = std::getenv("KARTUVO_FAULTS")) {
    std::vector<kartuvo::platform::FaultRule> rules;
    if (!kartuvo::platform::parseFaultPlan(plan, rules)) {
      std::fprintf(stderr, "kartuvo_faulty: bad KARTUVO_FAULTS: %s\n", plan);
      return 2;
    }
    kartuvo::platform::setFaultPlan(rules);
  }
  if (const char* countFile = std::getenv("KARTUVO_OPERATION_COUNT")) {
    std::uint64_t* shared = sharedCounter(countFile);
    if (!shared) {
      std::fprintf(stderr, "kartuvo_faulty: KARTUVO_OPERATION_COUNT: cannot map %s\n", countFile);
      return 2;
    }
    kartuvo::platform::countOperations(shared);
  }
#ifndef _WIN32
  if (const char* fifos = std::getenv("KARTUVO_PAUSE_FIFOS")) {
    std::string both = fifos;
    std::size_t colon = both.find(':');
    arrivedFifo = both.substr(0, colon);
    releaseFifo = colon == std::string::npos ? "" : both.substr(colon + 1);
    kartuvo::platform::setPauseAction(pauseHere);
  }
#endif
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return kartuvo::runProgram(arguments);
}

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
// from the second, so that a test knows it is held there and lets it go on.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fault_plan.h"
#include "run.h"

namespace {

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
    int fd = ::open(countFile, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    void* shared = fd < 0 || ::ftruncate(fd, sizeof(std::uint64_t)) != 0
                       ? MAP_FAILED
                       : ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED) {
      std::perror("kartuvo_faulty: KARTUVO_OPERATION_COUNT");
      return 2;
    }
    ::close(fd);
    kartuvo::platform::countOperations(static_cast<std::uint64_t*>(shared));
  }
  if (const char* fifos = std::getenv("KARTUVO_PAUSE_FIFOS")) {
    std::string both = fifos;
    std::size_t colon = both.find(':');
    arrivedFifo = both.substr(0, colon);
    releaseFifo = colon == std::string::npos ? "" : both.substr(colon + 1);
    kartuvo::platform::setPauseAction(pauseHere);
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return kartuvo::runProgram(tail);
}

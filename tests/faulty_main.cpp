// The program with a fault plan for its file layer, taken from the
// environment variable KARTUVO_FAULTS (see posix/files.h for its form). Only
// the tests build and run this; the installed program has no such switch.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "posix/files.h"
#include "shell/run_state.h"

int main(int argc, char** argv) {
  if (const char* plan = std::getenv("KARTUVO_FAULTS")) {
    std::vector<kartuvo::posix::FaultRule> rules;
    if (!kartuvo::posix::parseFaultPlan(plan, rules)) {
      std::fprintf(stderr, "kartuvo_faulty: bad KARTUVO_FAULTS: %s\n", plan);
      return 2;
    }
    kartuvo::posix::setFaultPlan(rules);
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return kartuvo::runProgram(tail);
}

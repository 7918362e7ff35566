// A command run inside the test process: a fresh temporary folder as the
// current directory, a redirected console whose output goes into `output`
// and whose piped answers are all given up front, and the run state that
// hands both to the command.
#pragma once

#include <string>

#include "console.h"
#include "run_state.h"
#include "support/e2e.h"

namespace kartuvo::testing {

struct InProcessRun {
  InTempFolder here;
  std::string output;  // what standard output would have got, CR LF and all
  Console screen;
  RunState run;

  explicit InProcessRun(Language language, const std::string& answers = "")
      : screen({.read = false, .output = &output}), run{screen, language} {
    screen.pipedAnswers().buffer = answers;
    screen.pipedAnswers().ended = true;
  }
  const TempDir& dir() const { return here.dir; }
  // The output so far, the console's pending bytes included.
  const std::string& shown() {
    screen.flush();
    return output;
  }
};

}  // namespace kartuvo::testing

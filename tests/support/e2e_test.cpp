// The run helpers' own bound: a run still going at its bound is killed and
// fails the test that started it with a message that says so.
#include "support/e2e.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kartuvo::testing {
namespace {

TEST(RunBound, ARunPastItsBoundIsKilledAndFailsItsTest) {
  TempDir dir;
  dir.makeCatalogue(true);
  RunResult run;
  RunOptions options;
  options.timeoutMs = 0;  // past its bound from the start
  EXPECT_NONFATAL_FAILURE(run = runKartuvo(dir, {"-?"}, options), "killed with SIGKILL");
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.status, 128 + 9);
}

TEST(RunBound, AHeldRunPastItsBoundIsKilledAndFailsItsTest) {
  TempDir dir;
  dir.makeCatalogue(true);
  HeldRun held(dir, {"-?"});
  RunResult run;
  EXPECT_NONFATAL_FAILURE(run = held.finish(0), "kartuvo -?: still running after 0 ms, killed");
  EXPECT_TRUE(run.timedOut);
}

}  // namespace
}  // namespace kartuvo::testing

// The run helpers' own bound: a run still going at its bound is killed and
// fails the test that started it with a message that says so.
#include "support/e2e.h"

#include <sys/stat.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kartuvo::testing {
namespace {

TEST(RunBound, ARunPastItsBoundIsKilledAndFailsItsTest) {
  TempDir dir;
  dir.makeCatalogue(true);
  // The run waits at its first file operation for a reader that never
  // comes, so it is surely still going when its bound is reached (a plain
  // -? may end before the kill lands).
  const std::string arrived = dir.path + "/arrived", release = dir.path + "/release";
  ASSERT_EQ(::mkfifo(arrived.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  RunResult run;
  RunOptions options;
  options.faulty = true;
  options.faults = "any#1=PAUSE";
  options.env["KARTUVO_PAUSE_FIFOS"] = arrived + ":" + release;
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

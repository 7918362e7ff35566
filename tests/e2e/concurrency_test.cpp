// Two writing runs on one catalogue folder at once. Held: the first run is
// held at a file operation halfway through its work (the faulty build's
// pause) while the second starts; the second stops at once with the report
// for Permission denied, exit status 1, the line on standard error, and
// changes nothing; the first then ends as if it had been alone. Together:
// both are started at the same moment; either one of them stops that way
// and the folder is what the other leaves alone, or they ran one after the
// other and the folder is what the two leave in one of the two orders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/reliability.h"

namespace kartuvo::testing {
namespace {

const std::string kInUse = "kartuvo: system/kartuvo.lck: another Kartuvo run is using this catalogue\n";

bool stoppedByTheLock(const RunResult& run) {
  return run.status == 1 && run.out == fatalReport("Permission denied", "0101:0002") && run.err == kInUse;
}

// The two named pipes of the faulty build's pause, beside the folder.
struct PausePipes {
  std::string arrived, release;
  int arrivedEnd = -1;
  explicit PausePipes(const TempDir& dir) : arrived(dir.path + ".arrived"), release(dir.path + ".release") {
    ::mkfifo(arrived.c_str(), 0600);
    ::mkfifo(release.c_str(), 0600);
    arrivedEnd = ::open(arrived.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~PausePipes() {
    if (arrivedEnd >= 0) ::close(arrivedEnd);
    ::unlink(arrived.c_str());
    ::unlink(release.c_str());
  }
  std::string env() const { return arrived + ":" + release; }
  // True once the run is held at its pause (within the time given).
  bool waitArrived(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd watch{arrivedEnd, POLLIN, 0};
      if (::poll(&watch, 1, 20) > 0) {
        char byte;
        if (::read(arrivedEnd, &byte, 1) == 1) return true;
      }
    }
    return false;
  }
  void letGo(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      int fd = ::open(release.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        char byte = 'G';
        if (::write(fd, &byte, 1) != 1) ADD_FAILURE() << "the pause could not be released";
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the held run never waited for its release";
  }
};

TEST(TwoRunsAtOnce, TheSecondStopsWhileTheFirstIsHeldHalfway) {
  unsigned pairs = 0;
  for (const WritingCommand& first : writingCommands()) {
    RunResult alone;
    Files aloneFiles;
    std::uint64_t operations = countedCleanRun(first, alone, aloneFiles);
    ASSERT_GT(operations, 1u) << first.option;
    for (const WritingCommand& second : writingCommands()) {
      std::string what = first.option + " held at operation " + std::to_string(operations / 2 + 1) + " of " +
                         std::to_string(operations) + ", then " + second.option;
      SCOPED_TRACE(what);
      TempDir dir;
      makeFixture(dir);
      PausePipes pause(dir);
      RunOptions options = commandOptions(first);
      options.faulty = true;
      options.faults = "any#" + std::to_string(operations / 2 + 1) + "=PAUSE";
      options.env["KARTUVO_PAUSE_FIFOS"] = pause.env();
      RunResult held;
      std::thread holder([&] { held = runKartuvo(dir, {first.option}, options); });
      bool arrived = pause.waitArrived(10000);
      if (arrived) {
        Files before = normalisedSnapshot(dir);
        EXPECT_EQ(before.count("system/kartuvo.lck"), 1u);
        RunResult run = runKartuvo(dir, {second.option}, commandOptions(second));
        EXPECT_TRUE(stoppedByTheLock(run)) << "status " << run.status << "\n" << lf(run.out) << run.err;
        EXPECT_TRUE(normalisedSnapshot(dir) == before) << "the stopped run changed the folder";
        pause.letGo(10000);
      } else {
        ADD_FAILURE() << "the first run never reached its pause";
      }
      holder.join();
      EXPECT_EQ(held.status, 0) << lf(held.out);
      EXPECT_EQ(held.out, alone.out);
      Files left = normalisedSnapshot(dir);
      EXPECT_TRUE(left == aloneFiles) << "the first run left other files than alone:"
                                      << differences(aloneFiles, left);
      ++pairs;
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("[ figures  ] %u pairs of writing commands, the first held halfway: the second stopped each time\n",
              pairs);
}

TEST(TwoRunsAtOnce, StartedAtTheSameMomentNothingIsLost) {
  constexpr int kRepeats = 4;
  unsigned starts = 0, stopped = 0, oneAfterTheOther = 0;
  const auto& commands = writingCommands();
  for (std::size_t a = 0; a < commands.size(); ++a) {
    for (std::size_t b = a; b < commands.size(); ++b) {
      const WritingCommand& first = commands[a];
      const WritingCommand& second = commands[b];
      SCOPED_TRACE(first.option + " and " + second.option + " started together");
      // What each alone, and the two one after the other, leave.
      auto leaves = [](const std::vector<const WritingCommand*>& order) {
        TempDir dir;
        makeFixture(dir);
        for (const WritingCommand* command : order) runKartuvo(dir, {command->option}, commandOptions(*command));
        return normalisedSnapshot(dir);
      };
      Files onlyFirst = leaves({&first}), onlySecond = leaves({&second});
      Files firstThenSecond = leaves({&first, &second}), secondThenFirst = leaves({&second, &first});
      for (int repeat = 0; repeat < kRepeats; ++repeat) {
        TempDir dir;
        makeFixture(dir);
        RunResult one, two;
        std::barrier start(2);
        std::thread other([&] {
          start.arrive_and_wait();
          two = runKartuvo(dir, {second.option}, commandOptions(second));
        });
        start.arrive_and_wait();
        one = runKartuvo(dir, {first.option}, commandOptions(first));
        other.join();
        ++starts;
        Files after = normalisedSnapshot(dir);
        if (stoppedByTheLock(one)) {
          ++stopped;
          EXPECT_EQ(two.status, 0) << lf(two.out);
          EXPECT_TRUE(after == onlySecond) << "the folder is not what " << second.option << " leaves alone";
        } else if (stoppedByTheLock(two)) {
          ++stopped;
          EXPECT_EQ(one.status, 0) << lf(one.out);
          EXPECT_TRUE(after == onlyFirst) << "the folder is not what " << first.option << " leaves alone";
        } else {
          ++oneAfterTheOther;
          EXPECT_EQ(one.status, 0) << lf(one.out) << one.err;
          EXPECT_EQ(two.status, 0) << lf(two.out) << two.err;
          EXPECT_TRUE(after == firstThenSecond || after == secondThenFirst)
              << "the folder is what neither order leaves:" << differences(firstThenSecond, after) << " /"
              << differences(secondThenFirst, after);
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  std::printf("[ figures  ] %u starts of two writing runs together: %u times one stopped, %u times one ran after "
              "the other\n",
              starts, stopped, oneAfterTheOther);
}

}  // namespace
}  // namespace kartuvo::testing

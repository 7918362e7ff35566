// A full disk or a broken drive at any moment: for every writing command, on
// a small catalogue, each file operation of a clean run is made to fail in
// turn (with ENOSPC and with EIO). Every such run either ends with the fatal
// report for that error and exit status 1 (-RENAME may instead report an
// image it could not move, -CHECK a rename it could not finish), or is a run that could ignore the failure and
// left exactly what a clean run leaves. Either way the user's files are old
// or whole new, the images are each in one place, and the next run without
// faults completes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/reliability.h"

namespace kartuvo::testing {
namespace {

bool endsWithReport(const std::string& out, const std::string& text) {
  static const std::regex site(" in module KARTUVO  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$");
  std::size_t at = out.rfind("\r\n" + text + " in module KARTUVO  at address ");
  return at != std::string::npos && std::regex_search(out.substr(at), site);
}

struct Injected {
  const char* name;
  const char* report;
  const char* systemText;  // what standard error says after the report
};
const Injected kErrors[] = {{"ENOSPC", "Disk full", "No space left on device"},
                            {"EIO", "Device I/O error", "Input/output error"}};

void sweep(const WritingCommand& command) {
  RunResult clean;
  Files cleanFiles;
  std::uint64_t operations = countedCleanRun(command, clean, cleanFiles);
  ASSERT_EQ(clean.status, 0) << lf(clean.out);
  ASSERT_GT(operations, 0u);
  unsigned faults = 0, survived = 0, unmoved = 0, unlisted = 0, unwritten = 0, brokenOff = 0, unreadDatabase = 0;
  for (std::uint64_t n = 1; n <= operations; ++n) {
    for (const Injected& error : kErrors) {
      std::string what = command.option + " with operation " + std::to_string(n) + " of " +
                         std::to_string(operations) + " failing with " + error.name;
      TempDir dir;
      makeFixture(dir);
      Files before = normalisedSnapshot(dir);
      RunOptions options = commandOptions(command);
      options.faulty = true;
      options.faults = "any#" + std::to_string(n) + "=" + error.name;
      RunResult run = runKartuvo(dir, {command.option}, options);
      ++faults;
      Files after = normalisedSnapshot(dir);
      if (run.out != clean.out && run.out.find("\r\nFound 0 ROMS\r\n") != std::string::npos) {
        // The folder listing of the dir command failed: like DOS's dir it
        // shows " File not found", and the scan finds no image. Then nothing
        // but the scratch lists may have changed, and the run is no success:
        // standard error names the folder.
        ++unlisted;
        EXPECT_EQ(run.status, 1) << what;
        // -ADD asked nothing, so its piped answers are all left over.
        std::string unused = command.option == "-ADD" ? "kartuvo: 3 answer lines were not used\n" : "";
        EXPECT_EQ(run.err, std::string("kartuvo: inbox: ") + error.systemText + "\n" + unused) << what;
        for (const auto& [name, bytes] : before) {
          if (name == "system/temp.txt" || name == "system/roms.txt") continue;
          EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << what << ": " << name << " changed";
        }
      } else if (command.option == "-AUTO" && run.status == 0 &&
                 run.err == std::string("kartuvo: ") + kSoftwareDatabase + ": " + error.systemText + "\n") {
        // The software database could not be read: never a failure of the
        // run, which names nothing from it and says so; the next run names
        // the images.
        ++unreadDatabase;
        EXPECT_NE(run.out.find(" is not in the software database; left for -ADD\r\n"), std::string::npos) << what;
      } else if (run.status == 0 && run.out.find(" could not be moved\r\n") == std::string::npos &&
                 run.out.find(" could not be renamed\r\n") == std::string::npos) {
        // The failure was one the run may pass over; then nothing may show it.
        ++survived;
        EXPECT_EQ(run.out, clean.out) << what << ": exit status 0 with another output";
        EXPECT_EQ(run.err, "") << what << ": exit status 0 with a failure named on standard error";
        EXPECT_TRUE(after == cleanFiles) << what << ": exit status 0 with other files than a clean run's";
      } else if (command.option == "-RENAME" && run.out.find(" could not be moved\r\n") != std::string::npos &&
                 run.out.find(" ROMS not moved\r\n") != std::string::npos) {
        // An image that could not be moved, reported; the run went on. Its
        // exit status is 1 so that a script learns it.
        ++unmoved;
        EXPECT_EQ(run.status, 1) << what;
      } else if (command.option == "-CHECK" && run.out.find(" could not be renamed\r\n") != std::string::npos &&
                 run.out.find(" 1 missing ROMS\r\n") != std::string::npos) {
        // The rename it finishes failed, reported; the record's image is
        // still missing, so the exit status is 1.
        ++unmoved;
        EXPECT_EQ(run.status, 1) << what;
      } else if (endsWithReport(run.out, "Path/File access error")) {
        // A folder that failed while it was read (inbox/ listed, a folder
        // swept for scratch files): never taken for its end. Standard error
        // names the folder.
        ++brokenOff;
        EXPECT_EQ(run.status, 1) << what;
        const std::regex folder(std::string("kartuvo: (inbox|system|know|\\.): ") + error.systemText + "\n");
        EXPECT_TRUE(std::regex_match(run.err, folder)) << what << ": standard error is " << run.err;
      } else {
        EXPECT_EQ(run.status, 1) << what << "\n" << lf(run.out);
        // A listing the dir command could not write is not there to read:
        // the scan stops at its opening, before anything else is touched.
        bool listingMissing = endsWithReport(run.out, "File not found") &&
                              run.out.find("at address 0301:0004\r\n") != std::string::npos;
        if (listingMissing) ++unwritten;
        EXPECT_TRUE(listingMissing || endsWithReport(run.out, error.report))
            << what << ": the output does not end with the report for " << error.report << ":\n" << lf(run.out);
        // Standard error names the file that failed and the system's text
        // (for a listing not written, why it could not be written).
        const std::regex named(std::string(listingMissing ? "kartuvo: system/temp\\.txt: " : "kartuvo: [^\n]+: ") +
                               error.systemText + "\n");
        EXPECT_TRUE(std::regex_match(run.err, named)) << what << ": standard error is " << run.err;
      }
      checkCutShort(command, before, cleanFiles, after, what);
      for (const std::string& file : movedImagesNotLogged(before, after))
        ADD_FAILURE() << what << ": " << file << " was moved without its line in knowroms.txt";
      // A run that ended with a report took its scratch files away.
      EXPECT_EQ(checkRerunCompletes(dir, command, cleanFiles, what), 0u) << what << ": scratch files left";
      if (::testing::Test::HasFailure()) {
        ADD_FAILURE() << "first failing case: " << what << " (fault plan " << options.faults << ")";
        return;
      }
    }
  }
  std::printf("[ figures  ] %s: %llu file operations, %u faults injected: %u passed over, %u moves reported, "
              "%u unlistable INBOX, %u listings not written, %u folders broken off, %u software databases unread\n",
              command.option.c_str(), static_cast<unsigned long long>(operations), faults, survived, unmoved, unlisted,
              unwritten, brokenOff, unreadDatabase);
  ::testing::Test::RecordProperty("faults_injected", static_cast<int>(faults));
}

// A kill at every file operation of a clean run, in turn.
void killSweep(const WritingCommand& command) {
  RunResult clean;
  Files cleanFiles;
  std::uint64_t operations = countedCleanRun(command, clean, cleanFiles);
  ASSERT_EQ(clean.status, 0) << lf(clean.out);
  unsigned kills = 0;
  for (std::uint64_t n = 1; n <= operations; ++n) {
    std::string what = command.option + " killed at operation " + std::to_string(n) + " of " +
                       std::to_string(operations);
    TempDir dir;
    makeFixture(dir);
    Files before = normalisedSnapshot(dir);
    RunOptions options = commandOptions(command);
    options.faulty = true;
    options.faults = "any#" + std::to_string(n) + "=KILL";
    RunResult run = runKartuvo(dir, {command.option}, options);
    EXPECT_EQ(run.status, 128 + SIGKILL) << what;
    ++kills;
    Files after = normalisedSnapshot(dir);
    // The unfinished copy of a replacement may be left; the next run is
    // what must cope with it.
    for (auto it = after.begin(); it != after.end();)
      it = it->first.find(".kartuvo-") != std::string::npos ? after.erase(it) : std::next(it);
    checkCutShort(command, before, cleanFiles, after, what);
    for (const std::string& file : movedImagesNotLogged(before, after))
      ADD_FAILURE() << what << ": " << file << " was moved without its line in knowroms.txt";
    EXPECT_EQ(checkRerunCompletes(dir, command, cleanFiles, what), 0u)
        << what << ": the next run left the killed run's scratch file";
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "first failing case: " << what;
      return;
    }
  }
  std::printf("[ figures  ] %s: %u kills, one at each file operation\n", command.option.c_str(), kills);
}

}  // namespace

void PrintTo(const WritingCommand& command, std::ostream* out) { *out << command.option; }

namespace {

class FaultInjection : public ::testing::TestWithParam<WritingCommand> {};

TEST_P(FaultInjection, EveryOperationFailingInTurn) { sweep(GetParam()); }

TEST_P(FaultInjection, KilledAtEveryOperationInTurn) { killSweep(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EveryWritingCommand, FaultInjection, ::testing::ValuesIn(writingCommands()),
                         [](const ::testing::TestParamInfo<WritingCommand>& info) {
                           return info.param.option.substr(1);
                         });

}  // namespace
}  // namespace kartuvo::testing

#include "text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "support/e2e.h"
#include "support/run_failure.h"

namespace kartuvo {
namespace {


constexpr Site kSite{0xFFFF, 0x0001};

std::vector<std::string> readLines(const std::string& path) {
  TextFile file;
  openTextForReading(file, path, kSite);
  std::vector<std::string> lines;
  while (!atEndOfFile(file, kSite)) lines.push_back(readTextLine(file, kSite));
  closeText(file, kSite);
  return lines;
}

TEST(TextFile, WrittenLinesEndWithCrLfAndNothingElse) {
  testing::InTempFolder here;
  TextFile file;
  openTextForWriting(file, "lang.dat", kSite);
  writeTextLine(file, "ENGLISH", kSite);
  closeText(file, kSite);
  EXPECT_EQ(here.dir.read("lang.dat"), "ENGLISH\r\n");
  EXPECT_EQ(readLines("lang.dat"), std::vector<std::string>{"ENGLISH"});
}

TEST(TextFile, LineRules) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"AB\r\nCD", {"AB", "CD"}},
      {"\x1A" "AB\r\n", {}},
      {"", {}},
      {"A\nB\r\n", {"A\nB"}},             // a lone LF stays in the line
      {"A\n\rB\r\nC", {"A\n\rB", "C"}},   // and so does a CR right after it
      {"A\rB\r\r\n", {"A", "B", ""}},     // a CR alone ends a line
      {std::string("A\0B\r\n", 5), {"AB"}},  // NUL bytes are dropped
      {"AB\x1A" "CD\r\n", {"AB"}},        // Ctrl-Z ends the file inside a line
      {"\r\n\r\n", {"", ""}},
      {std::string(70000, 'x') + "\r\ny", {std::string(70000, 'x'), "y"}},
  };
  for (const auto& c : cases) {
    testing::InTempFolder here;
    here.dir.write("t.txt", c.bytes);
    EXPECT_EQ(readLines("t.txt"), c.lines) << testing::lf(c.bytes);
  }
}

// The end-of-file marks that end a file are written over; a Ctrl-Z with
// anything after it is text (a name in the log may hold one) and stays.
TEST(TextFile, AppendStartsAtTheCtrlZBytesThatEndTheFile) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"", "new\r\n"},
      {"old\r\n", "old\r\nnew\r\n"},
      {"old\r\n\x1A", "old\r\nnew\r\n"},
      {"old\r\n" + std::string(40, '\x1A'), "old\r\nnew\r\n"},  // padding to a 128-byte record
      {"\x1A", "new\r\n"},
      {"old\x1A" "abcdefgh", "old\x1A" "abcdefghnew\r\n"},
      {"a\x1A\x1A\r\n\x1A", "a\x1A\x1A\r\nnew\r\n"},
      {"a\x1A" + std::string(200, 'b'), "a\x1A" + std::string(200, 'b') + "new\r\n"},
      // Only the last 128 bytes are looked at.
      {"a" + std::string(200, '\x1A'), "a" + std::string(72, '\x1A') + "new\r\n"},
  };
  for (const auto& c : cases) {
    testing::InTempFolder here;
    if (!c.before.empty()) here.dir.write("log.txt", c.before);
    TextFile file;
    openTextForAppending(file, "log.txt", kSite);
    writeTextLine(file, "new", kSite);
    closeText(file, kSite);
    EXPECT_EQ(here.dir.read("log.txt"), c.after) << testing::lf(c.before);
  }
}

// Lines appended go to the end of the file as it is when they are written,
// so a line another program added meanwhile is never written over.
TEST(TextFile, AppendedLinesGoAfterWhatOthersAppended) {
  testing::InTempFolder here;
  here.dir.write("log.txt", "old\r\n");
  TextFile file;
  openTextForAppending(file, "log.txt", kSite);
  {
    std::ofstream other("log.txt", std::ios::binary | std::ios::app);
    other << "other\r\n";
  }
  writeTextLine(file, "new", kSite);
  flushText(file, kSite);
  EXPECT_EQ(here.dir.read("log.txt"), "old\r\nother\r\nnew\r\n");
  closeText(file, kSite);
}

// Appends a line to log.txt with room on the disk for `room` bytes of the
// file only: the write stops halfway.
void appendOnAFullDisk(rlim_t room) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = room;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  TextFile file;
  openTextForAppending(file, "log.txt", kSite);
  writeTextLine(file, "a line too long for the disk", kSite);
  closeText(file, kSite);
}

// A full disk in the middle of an appended line: the half line is cut off
// again, so the log ends with the last whole line it held. (In a child
// process, which the file size limit stays with; it can print nothing, so
// its exit status says whether the report was the one for a full disk.)
TEST(TextFileDeathTest, AppendCutShortLeavesNoHalfLine) {
  testing::InTempFolder here;
  here.dir.write("log.txt", "old\r\n");
  EXPECT_EXIT(
      {
        std::string report = testing::reportOf([] { appendOnAFullDisk(10); });
        std::_Exit(report.rfind("Disk full in module KARTUVO  at address FFFF:0001\r\n", 0) == 0 ? 1 : 2);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(here.dir.read("log.txt"), "old\r\n");
}

TEST(TextFile, ReplacedFileKeepsItsOldBytesUntilClosed) {
  testing::InTempFolder here;
  here.dir.write("list.txt", "old contents\r\n");
  TextFile file;
  openTextForWriting(file, "list.txt", kSite);
  writeTextLine(file, "new", kSite);
  EXPECT_EQ(here.dir.read("list.txt"), "old contents\r\n");
  closeText(file, kSite);
  EXPECT_EQ(here.dir.read("list.txt"), "new\r\n");
  EXPECT_TRUE(testing::scratchFiles(here.dir).empty());
}

TEST(TextFileFailure, RefusesASecondOpeningForWritingOrAppending) {
  testing::InTempFolder here;
  here.dir.write("a.txt", "x\r\n");
  const std::string kAlreadyOpen = "File already open in module KARTUVO  at address FFFF:0001\r\n";
  EXPECT_EQ(testing::reportOf([] {
              TextFile reader;
              openTextForReading(reader, "a.txt", kSite);
              TextFile writer;
              openTextForWriting(writer, "a.txt", kSite);
            }),
            kAlreadyOpen + "kartuvo: a.txt: already open in this run\n");
  EXPECT_EQ(testing::reportOf([] {
              TextFile first;
              openTextForAppending(first, "a.txt", kSite);
              TextFile second;
              openTextForAppending(second, "a.txt", kSite);
            }),
            kAlreadyOpen + "kartuvo: a.txt: already open in this run\n");
  EXPECT_EQ(testing::reportOf([] {
              TextFile first;
              openTextForWriting(first, "new.txt", kSite);  // created by the opening
              TextFile second;
              openTextForAppending(second, "new.txt", kSite);
            }),
            kAlreadyOpen + "kartuvo: new.txt: already open in this run\n");
  EXPECT_EQ(here.dir.read("a.txt"), "x\r\n");
  EXPECT_TRUE(testing::scratchFiles(here.dir).empty());
  // Reading a file twice, and writing it again once it is closed, are fine;
  // so is opening again what a run cut short had open.
  TextFile one, two;
  openTextForReading(one, "a.txt", kSite);
  openTextForReading(two, "a.txt", kSite);
  closeText(one, kSite);
  closeText(two, kSite);
  TextFile again;
  openTextForWriting(again, "a.txt", kSite);
  writeTextLine(again, "y", kSite);
  closeText(again, kSite);
  EXPECT_EQ(here.dir.read("a.txt"), "y\r\n");
}

TEST(TextFileFailure, ReadingPastTheEndFails) {
  const std::string kPastEnd = "Input past end of file in module KARTUVO  at address FFFF:0001\r\n"
                               "kartuvo: t.txt: end of file before the line to be read\n";
  for (const char* bytes : {"", "\x1A" "text\r\n"}) {
    testing::InTempFolder here;
    here.dir.write("t.txt", bytes);
    EXPECT_EQ(testing::reportOf([] {
                TextFile file;
                openTextForReading(file, "t.txt", kSite);
                readTextLine(file, kSite);
              }),
              kPastEnd);
  }
  testing::InTempFolder here;
  here.dir.write("t.txt", "last");
  EXPECT_EQ(testing::reportOf([] {
              TextFile file;
              openTextForReading(file, "t.txt", kSite);
              readTextLine(file, kSite);
              readTextLine(file, kSite);
            }),
            kPastEnd);
  EXPECT_EQ(testing::reportOf([] {
              TextFile file;
              openTextForReading(file, "missing.txt", kSite);
            }),
            "File not found in module KARTUVO  at address FFFF:0001\r\n"
            "kartuvo: missing.txt: No such file or directory\n");
}

// A run cut short while its files are open, on the way to the report: the
// file being replaced keeps its old bytes and its new one is gone (never
// renamed into place), lines appended so far are in the log, a file read
// is let go. Opening them again afterwards is no "File already open".
TEST(TextFileFailure, ARunCutShortKeepsAppendedLinesAndDropsTheReplacement) {
  testing::InTempFolder here;
  here.dir.write("list.txt", "old list\r\n");
  here.dir.write("log.txt", "old\r\n");
  here.dir.write("in.txt", "line\r\n");
  EXPECT_EQ(testing::reportOf([] {
              TextFile input;
              openTextForReading(input, "in.txt", kSite);
              TextFile log;
              openTextForAppending(log, "log.txt", kSite);
              writeTextLine(log, "appended", kSite);
              TextFile list;
              openTextForWriting(list, "list.txt", kSite);
              writeTextLine(list, "new list", kSite);
              writeTextLine(log, readTextLine(input, kSite), kSite);
              readTextLine(input, kSite);
            }),
            "Input past end of file in module KARTUVO  at address FFFF:0001\r\n"
            "kartuvo: in.txt: end of file before the line to be read\n");
  EXPECT_EQ(here.dir.read("list.txt"), "old list\r\n");
  EXPECT_EQ(here.dir.read("log.txt"), "old\r\nappended\r\nline\r\n");
  EXPECT_TRUE(testing::scratchFiles(here.dir).empty());
  TextFile list, log;
  openTextForWriting(list, "list.txt", kSite);
  openTextForAppending(log, "log.txt", kSite);
  closeText(list, kSite);
  closeText(log, kSite);
  EXPECT_EQ(here.dir.read("list.txt"), "");
}

}  // namespace
}  // namespace kartuvo

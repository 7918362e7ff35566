/*
 * Checks the record file against real files in a temporary folder, comparing raw bytes after
 * closing so that the result does not rest on the code under test alone. The failure tests steer
 * the opening with a fault plan, then compare the complete report text of the refused operation.
 * That plan is shared state that outlives a RomDatabase, so a test that sets one empties it again
 * at its end.
 */
#include "rom_database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fault_plan.h"
#include "support/database_records.h"
#include "support/e2e.h"
#include "support/run_failure.h"

namespace kartuvo {
namespace {

using testing::readAllRecords;

// Shows up in the expected reports as "at address FFFF:0002".
constexpr Site kSite{0xFFFF, 0x0002};

// For record 3, 112 * 3 - 111 is 225 and 112 * 3 - 47 is 289, which is 64 bytes further on.
TEST(RomDatabase, PositionArithmetic) {
  EXPECT_EQ(recordPosition(1), 1u);
  EXPECT_EQ(recordPosition(3), 225u);
  EXPECT_EQ(namePosition(3), 289u);
  EXPECT_EQ(namePosition(1), 65u);
}

TEST(RomDatabase, CountIsLengthDiv112) {
  // The sizes sit around the record boundaries: 111 is one byte short of a record, and 300 is two
  // records with 76 bytes over.
  for (auto [bytes, count] : {std::pair{0, 0}, {111, 0}, {112, 1}, {224, 2}, {300, 2}}) {
    testing::InTempFolder here;
    here.dir.write("msx.dat", std::string(static_cast<std::size_t>(bytes), 'x'));
    RomDatabase db;
    open(db, "msx.dat", kSite);
    EXPECT_EQ(recordCount(db, kSite), static_cast<std::uint32_t>(count)) << bytes;
    close(db, kSite);
  }
}

// A sparse file of 4 GiB and two records: 38,347,924 records, and a record
// past 4 GiB is read where it is, not 4 GiB earlier.
TEST(RomDatabase, LengthAndPositionsPast4GiB) {
  testing::InTempFolder here;
  here.dir.write("msx.dat", "");
  // The length is no multiple of 112: 38347924 records take 4294967488 bytes and leave 32 over.
  // The last record therefore starts 80 bytes past 4 GiB and its name 144 bytes past.
  constexpr std::uint64_t kLength = (std::uint64_t{1} << 32) + 224;
  // Extending by truncate stores no data, so the test needs little disk space where sparse files
  // are supported.
  if (::truncate("msx.dat", static_cast<off_t>(kLength)) != 0)
    GTEST_SKIP() << "this file system holds no file of 4 GiB: " << std::strerror(errno);
  RomDatabase db;
  open(db, "msx.dat", kSite);
  EXPECT_EQ(length(db, kSite), kLength);
  EXPECT_EQ(recordCount(db, kSite), kLength / 112);
  EXPECT_EQ(recordCount(db, kSite), 38347924u);
  const std::uint64_t last = recordCount(db, kSite);
  writeNameFieldAt(db, namePosition(last), toNameField("Far"), kSite);
  close(db, kSite);
  // The name is in the last record, and nothing was written 4 GiB earlier.
  int fd = ::open("msx.dat", O_RDONLY);
  // A descriptor of the test's own reads the bytes, independent of the position handling being
  // tested.
  ASSERT_GE(fd, 0);
  // An offset cut to 32 bits would put the name at bytes 144 to 191, inside the 224 bytes that
  // near covers.
  char far[48], near[224];
  // Positions count from 1 and pread offsets from 0, hence the minus one.
  EXPECT_EQ(::pread(fd, far, sizeof far, namePosition(last) - 1), 48);
  EXPECT_EQ(::pread(fd, near, sizeof near, 0), 224);
  ::close(fd);
  EXPECT_EQ(std::string(far, 48), std::string("Far") + std::string(45, ' '));
  // The unwritten part of a file extended by truncate reads as zero bytes.
  EXPECT_EQ(std::string(near, 224), std::string(224, '\0'));
}

TEST(RomDatabase, NamesAreFilledWithBlanksOrCut) {
  testing::InTempFolder here;
  RomDatabase db;
  open(db, "msx.dat", kSite);  // created empty
  SignatureBytes signature;
  signature.fill(0x01);
  appendRecord(db, signature, toNameField("Game"), kSite);
  // Sixty letters are cut to 48. The comparison of the whole file then shows that the signature
  // before the field is untouched, that nothing of "Game" is left and that the file did not grow
  // past 112 bytes.
  writeNameFieldAt(db, namePosition(1), toNameField(std::string(60, 'n')), kSite);
  close(db, kSite);
  EXPECT_EQ(here.dir.read("msx.dat"), std::string(64, '\x01') + std::string(48, 'n'));
}

TEST(RomDatabase, AppendStaysOnTheRecordGrid) {
  // Covers an empty file, a file of five whole records, and one record with 40 bytes over, where
  // the new record starts at offset 112 and not at 152.
  const struct {
    std::string before;
    std::size_t lengthAfter;
  } cases[] = {
      {"", 112},
      {std::string(560, 'r'), 672},          // record 6 at 561-672
      {std::string(112 + 40, 'p'), 224},     // a partial record is overwritten
  };
  for (const auto& c : cases) {
    testing::InTempFolder here;
    here.dir.write("msx.dat", c.before);
    RomDatabase db;
    open(db, "msx.dat", kSite);
    SignatureBytes signature;
    signature.fill(0xEE);
    appendRecord(db, signature, toNameField("New"), kSite);
    close(db, kSite);
    std::string after = here.dir.read("msx.dat");
    ASSERT_EQ(after.size(), c.lengthAfter);
    EXPECT_EQ(after.substr(c.lengthAfter - 112, 64), std::string(64, '\xEE'));
    EXPECT_EQ(after.substr(c.lengthAfter - 48), "New" + std::string(45, ' '));
    // Only the whole records before the new one must survive; in the partial case that is the
    // first 112 bytes, as the 40 after them are replaced.
    EXPECT_EQ(after.substr(0, c.lengthAfter - 112), c.before.substr(0, c.lengthAfter - 112));
  }
}

TEST(RomDatabase, ReadAllRecordsGivesTheWholeRecordsInFileOrder) {
  testing::InTempFolder here;
  std::string bytes;
  // Each record gets its own digit and letter, so a swapped or shifted record would show.
  for (int i = 0; i < 5; ++i) bytes += std::string(64, static_cast<char>('0' + i)) + std::string(48, 'A' + i);
  // The four extra bytes are a partial sixth record, which must not appear in the result.
  here.dir.write("msx.dat", bytes + "tail");
  RomDatabase db;
  open(db, "msx.dat", kSite);
  std::vector<DatabaseRecord> all = readAllRecords(db, kSite);
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SignatureBytes signature;
    signature.fill(static_cast<unsigned char>('0' + i));
    EXPECT_EQ(all[i].signature, signature) << i;
    EXPECT_EQ(std::string(all[i].name.data(), 48), std::string(48, static_cast<char>('A' + i))) << i;
  }
  close(db, kSite);
}

TEST(RomDatabaseFailure, APositionBelowOneIsABadRecordNumber) {
  testing::InTempFolder here;
  here.dir.write("msx.dat", std::string(112, 'x'));
  RomDatabase db;
  open(db, "msx.dat", kSite);
  // Zero is the nearest position that is refused, as the first byte has position 1.
  for (std::int64_t position : {0, -1, -112}) {
    std::string report = "Bad record number in module KARTUVO  at address FFFF:0002\r\nkartuvo: msx.dat: byte " +
                         std::to_string(position) + " is before the first byte\n";
    EXPECT_EQ(testing::reportOf([&] { writeNameFieldAt(db, position, toNameField("x"), kSite); }), report);
  }
  close(db, kSite);
  // The position is tested before the write, so the file keeps its bytes.
  EXPECT_EQ(here.dir.read("msx.dat"), std::string(112, 'x'));
}

// A database the opening cannot write falls back to reading only: counting
// and reading work, and the first write is refused with the text of what
// refused the opening (a read-only file, or a read-only file system), and
// the system's own text for it follows on standard error.
TEST(RomDatabaseFailure, ReadOnlyDatabaseFailsAtTheFirstWrite) {
  const struct {
    const char* faults;
    const char* report;
    const char* systemText;
  } cases[] = {
      {"open:rw@msx.dat=EACCES,open:w@msx.dat=EACCES", "Path/File access error", "Permission denied"},
      {"open:rw@msx.dat=EPERM,open:w@msx.dat=EPERM", "Path/File access error", "Operation not permitted"},
      {"open:rw@msx.dat=EROFS,open:w@msx.dat=EROFS", "Permission denied", "Read-only file system"},
  };
  for (const auto& c : cases) {
    testing::InTempFolder here;
    std::string bytes = std::string(64, 's') + std::string(48, 'n');
    here.dir.write("msx.dat", bytes + bytes);
    std::vector<platform::FaultRule> rules;
    // Each plan refuses the first two tries of open and leaves the read-only one alone, so the
    // opening itself succeeds.
    ASSERT_TRUE(platform::parseFaultPlan(c.faults, rules));
    platform::setFaultPlan(rules);
    RomDatabase db;
    open(db, "msx.dat", kSite);
    EXPECT_EQ(recordCount(db, kSite), 2u) << c.faults;
    EXPECT_EQ(readAllRecords(db, kSite).size(), 2u) << c.faults;
    EXPECT_EQ(readAllRecords(db, kSite)[1].name[0], 'n') << c.faults;
    // One text serves both write paths below: writeNameFieldAt and appendRecord each end in
    // failRunRefused, which uses the errno kept by the opening.
    std::string report = std::string(c.report) + " in module KARTUVO  at address FFFF:0002\r\n" +
                         "kartuvo: msx.dat: " + c.systemText + "\n";
    EXPECT_EQ(testing::reportOf([&] { writeNameFieldAt(db, namePosition(1), toNameField("New"), kSite); }), report)
        << c.faults;
    SignatureBytes signature{};
    EXPECT_EQ(testing::reportOf([&] { appendRecord(db, signature, toNameField("New"), kSite); }), report)
        << c.faults;
    close(db, kSite);
    // Emptied so that the faults do not reach the next case or a later test.
    platform::setFaultPlan({});
    EXPECT_EQ(here.dir.read("msx.dat"), bytes + bytes) << c.faults;
  }
}

// A database that opens for writing only (no read permission) counts its
// records, and the first read is refused.
TEST(RomDatabaseFailure, WriteOnlyDatabaseFailsAtTheFirstRead) {
  testing::InTempFolder here;
  here.dir.write("msx.dat", std::string(224, 'w'));
  std::vector<platform::FaultRule> rules;
  // Only the read-write try is refused, so open stops at its second try, writing only.
  ASSERT_TRUE(platform::parseFaultPlan("open:rw@msx.dat=EACCES", rules));
  platform::setFaultPlan(rules);
  RomDatabase db;
  open(db, "msx.dat", kSite);
  // Counting needs just the file's length, which a write-only handle still gives.
  EXPECT_EQ(recordCount(db, kSite), 2u);
  EXPECT_EQ(testing::reportOf([&] { (void)readAllRecords(db, kSite); }),
            "Path/File access error in module KARTUVO  at address FFFF:0002\r\n"
            "kartuvo: msx.dat: Permission denied\n");
  close(db, kSite);
  platform::setFaultPlan({});
}

// A database opened for reading only on purpose names that as the cause.
TEST(RomDatabaseFailure, WritingADatabaseOpenedForReading) {
  testing::InTempFolder here;
  here.dir.write("msx.dat", std::string(112, 'r'));
  RomDatabase db;
  openForReading(db, "msx.dat", kSite);
  // openForReading leaves refusal at 0, so the cause is the fixed phrase and not a system error
  // text.
  EXPECT_EQ(testing::reportOf([&] { writeNameFieldAt(db, namePosition(1), toNameField("New"), kSite); }),
            "Path/File access error in module KARTUVO  at address FFFF:0002\r\n"
            "kartuvo: msx.dat: open for reading only\n");
  close(db, kSite);
  EXPECT_EQ(here.dir.read("msx.dat"), std::string(112, 'r'));
}

}  // namespace
}  // namespace kartuvo

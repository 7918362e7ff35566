#include "rename_log.h"

#include <cstdio>

#include "name_rules.h"
#include "sites.h"

namespace kartuvo {

namespace {

using namespace rename_log_sites;  // the location codes, sites.def

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && leapYear(year)) return 29;
  return kDays[(month - 1) % 12];
}

// Half a second or more counts as one more second, carried as far as it goes.
platform::LocalTime roundedToSecond(platform::LocalTime t) {
  if (t.hundredths < 50) return t;
  t.hundredths = 0;
  if (++t.second < 60) return t;
  t.second = 0;
  if (++t.minute < 60) return t;
  t.minute = 0;
  if (++t.hour < 24) return t;
  t.hour = 0;
  if (++t.day <= daysInMonth(t.year, t.month)) return t;
  t.day = 1;
  if (++t.month <= 12) return t;
  t.month = 1;
  ++t.year;
  return t;
}

}  // namespace

std::string logStamp(const platform::LocalTime& now) {
  platform::LocalTime t = roundedToSecond(now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d   %02d:%02d:%02d", t.month, t.day, t.year, t.hour,
                t.minute, t.second);
  return text;
}

void writeLogHeader(TextFile& log, const platform::LocalTime& now) {
  for (int i = 0; i < 3; ++i) writeTextLine(log, " ", kSiteWriteBlankAbove);
  writeTextLine(log, "KARTUVO log file   " + logStamp(now), kSiteWriteStamp);
  writeTextLine(log, " ", kSiteWriteBlankBelow);
  // In the file before the first move.
  flushText(log, kSiteFlushHeader);
}

std::uint64_t writeLogName(TextFile& log, const std::string& storedForm) {
  std::uint64_t before = appendedLength(log);
  writeTextLine(log, toDisplayForm(storedForm), kSiteWriteName);
  // A line that cannot be written is taken off again: the run stops before
  // the move, and the log names no image that was not moved.
  if (int error = writeAppendedText(log)) {
    (void)cutAppendedText(log, before);
    failRunErrno(error, log.path, kSiteFlushName);
  }
  return before;
}

void syncLog(TextFile& log) {
  if (int error = syncAppendedText(log)) failRunErrno(error, log.path, kSiteSyncLog);
}

void takeBackLogName(TextFile& log, std::uint64_t lengthBefore) {
  if (int error = cutAppendedText(log, lengthBefore)) failRunErrno(error, log.path, kSiteTakeBackName);
}

}  // namespace kartuvo

// The stamp of the rename log header and the file names of moved images.
#include "rename_log.h"

#include <gtest/gtest.h>

namespace kartuvo {
namespace {

// Assigns the fields by name, so the table below does not depend on the order in which LocalTime
// declares them.
platform::LocalTime at(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  platform::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  return t;
}

// 49 hundredths leave the second alone and 50 raise it. A carry can run through every field:
// 12-31-2000 23:59:59.50 becomes 01-01-2001 00:00:00. The February rows cover the leap year rule:
// 2004 and 2000 go on to the 29th, 2003 and 1900 to March 1.
TEST(LogStamp, RoundsTheSecondsAndCarries) {
  struct Case {
    platform::LocalTime time;
    const char* stamp;
  } cases[] = {
      {at(2000, 12, 11, 21, 5, 7, 0), "12-11-2000   21:05:07"},
      {at(2000, 12, 11, 21, 5, 7, 49), "12-11-2000   21:05:07"},
      {at(2000, 12, 11, 21, 5, 7, 50), "12-11-2000   21:05:08"},
      {at(2000, 12, 11, 9, 5, 59, 99), "12-11-2000   09:06:00"},
      {at(2000, 1, 2, 3, 59, 59, 50), "01-02-2000   04:00:00"},
      {at(2000, 12, 31, 23, 59, 59, 50), "01-01-2001   00:00:00"},
      {at(2004, 2, 28, 23, 59, 59, 75), "02-29-2004   00:00:00"},
      {at(2003, 2, 28, 23, 59, 59, 75), "03-01-2003   00:00:00"},
      {at(1900, 2, 28, 23, 59, 59, 50), "03-01-1900   00:00:00"},
      {at(2000, 2, 28, 23, 59, 59, 50), "02-29-2000   00:00:00"},
      {at(2001, 4, 30, 23, 59, 59, 50), "05-01-2001   00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(logStamp(c.time), c.stamp);
}

}  // namespace
}  // namespace kartuvo

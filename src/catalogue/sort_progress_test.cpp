// The progress line texts and the row they leave behind.
#include "sort_progress.h"

#include <gtest/gtest.h>

#include "console.h"

namespace kartuvo {
namespace {

// Every line of a sort printed over the one before, column by column.
std::string rowByHand(std::string_view label, std::uint32_t count, const NumberTexts& numbers) {
  std::string row;
  for (std::uint32_t i = 1; i <= count; ++i) {
    for (std::uint32_t j = i; j <= count; ++j) {
      std::string line = progressLine(label, i, j, count, numbers);
      if (row.size() < line.size()) row.resize(line.size());
      row.replace(0, line.size(), line);
    }
  }
  return row;
}

TEST(SortProgress, LineTexts) {
  EXPECT_EQ(progressLine("Done:", 1, 1, 10), "Done: 1 <=> 1  ->  10 % ");
  EXPECT_EQ(progressLine("Done:", 3, 7, 10), "Done: 3 <=> 7  ->  30 % ");
  EXPECT_EQ(progressLine("Done:", 1, 1, 1), "Done: 1 <=> 1  ->  100 % ");
  EXPECT_EQ(progressLine("Completado:", 2, 3, 3), "Completado: 2 <=> 3  ->  66 % ");
  // The Part's example of a tail: 25 characters, then 23 over them.
  EXPECT_EQ(progressLine("Done:", 1, 100, 100), "Done: 1 <=> 100  ->  1 % ");
  EXPECT_EQ(progressLine("Done:", 2, 2, 100), "Done: 2 <=> 2  ->  2 % ");
}

TEST(SortProgress, PercentIsTruncated) {
  EXPECT_EQ(progressPercent(1, 3), 33u);
  EXPECT_EQ(progressPercent(2, 3), 66u);
  EXPECT_EQ(progressPercent(3, 3), 100u);
  EXPECT_EQ(progressPercent(99, 100), 99u);
  EXPECT_EQ(progressPercent(38347922, 38347922), 100u);  // no overflow near the largest file
}

TEST(SortProgress, NumberWidthsMatchTheConsole) {
  NumberTexts numbers = consoleNumberTexts();
  for (std::uint32_t n : {1u, 9u, 10u, 99u, 100u, 12345u, 9999999u, 10000000u, 10000005u, 12345678u,
                          38347922u}) {
    EXPECT_EQ(numbers.text(n), formatNumber(n));
    EXPECT_EQ(numbers.width(n), formatNumber(n).size()) << n;
  }
}

TEST(SortProgress, FinalRowIsEveryLineOverlaid) {
  for (std::uint32_t count : {1u, 2u, 3u, 9u, 10u, 11u, 99u, 100u, 101u, 1000u}) {
    EXPECT_EQ(finalProgressRow("Done:", count), rowByHand("Done:", count, consoleNumberTexts())) << count;
  }
  EXPECT_EQ(finalProgressRow("Done:", 100), "Done: 100 <=> 100  ->  100 % ");
  EXPECT_EQ(finalProgressRow("Completado:", 3), "Completado: 3 <=> 3  ->  100 % ");
  EXPECT_EQ(finalProgressRow("Done:", 0), "");
}

// Number texts whose lengths go up and down, so that later lines are often
// shorter than earlier ones and leave their tails.
std::size_t bumpyWidth(std::uint32_t n) { return 1 + (n * 7 + n / 3) % 5; }
std::string bumpyText(std::uint32_t n) {
  return std::string(bumpyWidth(n), static_cast<char>('a' + n % 26));
}

TEST(SortProgress, FinalRowKeepsTheTailsOfLongerLines) {
  NumberTexts bumpy{bumpyText, bumpyWidth};
  for (std::uint32_t count = 1; count <= 60; ++count)
    EXPECT_EQ(finalProgressRow("D:", count, bumpy), rowByHand("D:", count, bumpy)) << count;
}

TEST(SortProgress, FinalRowWhenNumbersTakeTheExponentForm) {
  // The last line writes 10,000,000 as 1E+07 and is shorter than the lines
  // of pass 9,999,999 before it, whose tails stay on the row.
  EXPECT_EQ(progressLine("Done:", 10000000, 10000000, 10000000), "Done: 1E+07 <=> 1E+07  ->  100 % ");
  EXPECT_EQ(progressLine("Done:", 9999999, 10000000, 10000000), "Done: 9999999 <=> 1E+07  ->  99 % ");
  EXPECT_EQ(progressLine("Done:", 9999999, 9999999, 10000000), "Done: 9999999 <=> 9999999  ->  99 % ");
  EXPECT_EQ(finalProgressRow("Done:", 10000000), "Done: 1E+07 <=> 1E+07  ->  100 %  % ");
}

}  // namespace
}  // namespace kartuvo

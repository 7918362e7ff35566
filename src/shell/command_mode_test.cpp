/*
 * Runs a table of command tails through the parser and compares the modes, printing the tail in
 * quotes on a mismatch so that blanks can be seen.
 */
#include <gtest/gtest.h>

#include "command_mode.h"

namespace kartuvo {
namespace {

TEST(ParseCommandMode, OptionsAndEverythingElse) {
  // Trailing blanks, a leading tab and extra words all give Help. The last literal is split
  // because a hex escape would otherwise take in the two D characters as digits.
  const struct {
    const char* tail;
    CommandMode mode;
  } cases[] = {
      {"-ADD", CommandMode::Add},        {"-add", CommandMode::Add},
      {"-Add", CommandMode::Add},        {"   -ADD", CommandMode::Add},
      {"-RENAME", CommandMode::Rename},  {"-spanish", CommandMode::Spanish},
      {"-ENGLISH", CommandMode::English}, {"-edit", CommandMode::Edit},
      {"-LIST", CommandMode::List},      {"-short", CommandMode::Sort},
      {"-?", CommandMode::Help},         {"", CommandMode::Help},
      {"-ADD ", CommandMode::Help},      {"-ADD X", CommandMode::Help},
      {"--ADD", CommandMode::Help},      {"-AD", CommandMode::Help},
      {"/ADD", CommandMode::Help},       {"\t-ADD", CommandMode::Help},
      {"-sort", CommandMode::Help},      {"-SORT", CommandMode::Help},
      {"-HELP", CommandMode::Help},      {"/?", CommandMode::Help},
      {"   ", CommandMode::Help},        {"-\xE1" "DD", CommandMode::Help},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommandMode(c.tail), c.mode) << '"' << c.tail << '"';
}

}  // namespace
}  // namespace kartuvo

#include <gtest/gtest.h>

#include "command_mode.h"

namespace kartuvo {
namespace {

TEST(ParseCommandMode, OptionsAndEverythingElse) {
  const struct {
    const char* tail;
    CommandMode mode;
  } cases[] = {
      {"-ADD", CommandMode::Add},         {"-add", CommandMode::Add},
      {"-Add", CommandMode::Add},         {"   -ADD", CommandMode::Add},
      {"-RENAME", CommandMode::Rename},   {"-spanish", CommandMode::Spanish},
      {"-CHECK", CommandMode::Check},     {"-check", CommandMode::Check},
      {"-CHECK --x", CommandMode::UnknownCommand},
      {"-ENGLISH", CommandMode::English}, {"-edit", CommandMode::Edit},
      {"-LIST", CommandMode::List},       {"-short", CommandMode::Sort},
      {"-?", CommandMode::Help},          {"", CommandMode::Help},
      {"   ", CommandMode::Help},         {"/?", CommandMode::Help},
      {"-h", CommandMode::Help},          {"-H", CommandMode::Help},
      {"-help", CommandMode::Help},       {"-HELP", CommandMode::Help},
      {"--help", CommandMode::Help},      {"--Help", CommandMode::Help},
      {" --help", CommandMode::Help},     {"--version", CommandMode::Version},
      {"--VERSION", CommandMode::Version}, {"--version ", CommandMode::UnknownCommand},
      {"-version", CommandMode::UnknownCommand}, {"-v", CommandMode::UnknownCommand},
      {"--help X", CommandMode::UnknownCommand}, {"-? ", CommandMode::UnknownCommand},
      {"-ADD ", CommandMode::UnknownCommand},    {"-ADD X", CommandMode::UnknownCommand},
      {"--ADD", CommandMode::UnknownCommand},    {"-AD", CommandMode::UnknownCommand},
      {"/ADD", CommandMode::UnknownCommand},     {"\t-ADD", CommandMode::UnknownCommand},
      {"-sort", CommandMode::UnknownCommand},    {"-SORT", CommandMode::UnknownCommand},
      {"-\xE1" "DD", CommandMode::UnknownCommand}, {"\t", CommandMode::UnknownCommand},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCommandMode(c.tail), c.mode) << '"' << c.tail << '"';
}

}  // namespace
}  // namespace kartuvo

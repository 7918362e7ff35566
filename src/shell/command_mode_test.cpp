/*
 * Checks both ways of reading a command line, each with a table of cases walked by one loop. The
 * first table gives parseCommandMode a ready tail and looks only at the mode; the second gives
 * parseArguments separate arguments and looks at the options too. The loops use EXPECT, so one
 * failing case does not hide those after it.
 */
#include <gtest/gtest.h>

#include "command_mode.h"

namespace kartuvo {
namespace {

// Blanks before an option are skipped, but a blank after it or a tab before it makes the command
// unknown. The word that sorts is -short; -sort is no option. The literal with \xE1 is split in
// two because a hex escape would otherwise take the following D's as digits.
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
  // The quotes in the message make blanks at either end of a failing tail visible.
  for (const auto& c : cases) EXPECT_EQ(parseCommandMode(c.tail), c.mode) << '"' << c.tail << '"';
}


// Covers the options in either order, both spellings of --names and the lines that must be
// refused. --dry-run may be repeated, while a second --names is an error. Only the -AUTO word may
// be in any letter case: --DRY-RUN is refused.
TEST(ParseArguments, AutoAndItsLongOptions) {
  const struct {
    // Kept as separate arguments because the joined tail cannot tell them apart: "-AUTO --dry-run"
    // as one argument is unknown, but as two it is a dry run.
    std::vector<std::string> arguments;
    CommandMode mode;
    bool dryRun;
    bool withNamesFile;
    // Refused lines expect the empty name and false flags even when a name was read first, as with
    // --names a --names b: no option of a refused line may reach the caller.
    const char* namesFile;
  } cases[] = {
      {{"-AUTO"}, CommandMode::Auto, false, false, ""},
      {{"-auto"}, CommandMode::Auto, false, false, ""},
      {{"  -Auto"}, CommandMode::Auto, false, false, ""},
      {{"", "-AUTO", "--dry-run"}, CommandMode::Auto, true, false, ""},
      {{"-AUTO", "--dry-run"}, CommandMode::Auto, true, false, ""},
      {{"-AUTO", "--dry-run", "--dry-run"}, CommandMode::Auto, true, false, ""},
      {{"-AUTO", "--names", "my names.txt"}, CommandMode::Auto, false, true, "my names.txt"},
      {{"-AUTO", "--names", " lead and trail "}, CommandMode::Auto, false, true, " lead and trail "},
      {{"-AUTO", "--names", "--dry-run"}, CommandMode::Auto, false, true, "--dry-run"},
      {{"-AUTO", "--names=a b", "--dry-run"}, CommandMode::Auto, true, true, "a b"},
      {{"-AUTO", "--dry-run", "--names", "x"}, CommandMode::Auto, true, true, "x"},
      {{"-AUTO", "--names", ""}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--names="}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--names"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--names", "a", "--names", "b"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--names=a", "--names=b"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--DRY-RUN"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "--dry"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", "x"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO", ""}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO --dry-run"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-AUTO "}, CommandMode::UnknownCommand, false, false, ""},
      {{"--dry-run", "-AUTO"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-ADD", "--dry-run"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-CHECK", "--dry-run"}, CommandMode::UnknownCommand, false, false, ""},
      {{"-add"}, CommandMode::Add, false, false, ""},
      {{}, CommandMode::Help, false, false, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets show where each argument starts and ends, so an empty one appears as [] in the
    // message.
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    CommandLine line = parseArguments(c.arguments);
    EXPECT_EQ(line.mode, c.mode) << shown;
    EXPECT_EQ(line.autoOptions.dryRun, c.dryRun) << shown;
    EXPECT_EQ(line.autoOptions.withNamesFile, c.withNamesFile) << shown;
    EXPECT_EQ(line.autoOptions.namesFile, c.namesFile) << shown;
  }
  // The tail that messages show is the arguments joined by blanks.
  EXPECT_EQ(parseArguments({"-AUTO", "--bogus", "a b"}).tail, "-AUTO --bogus a b");
}

}  // namespace
}  // namespace kartuvo

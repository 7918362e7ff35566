// Every sequence the program writes is one that the reader behind the
// Windows console understands, with the meaning it was written for; text
// around sequences, a sequence cut between two writes and a stray ESC
// come through as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_sequences.h"

namespace kartuvo::platform {
namespace {

// Fields not set here keep the defaults of ConsolePiece.
ConsolePiece step(ConsoleStep kind) {
  ConsolePiece piece;
  piece.step = kind;
  return piece;
}

ConsolePiece cursorTo(int row, int column) {
  ConsolePiece piece = step(ConsoleStep::CursorTo);
  piece.row = row;
  piece.column = column;
  return piece;
}

ConsolePiece counted(ConsoleStep kind, int count) {
  ConsolePiece piece = step(kind);
  piece.count = count;
  return piece;
}

ConsolePiece colour(int dosColour) {
  ConsolePiece piece = step(ConsoleStep::Colour);
  piece.colour = dosColour;
  return piece;
}

// Sets no step, so a run of plain text is the piece whose step was left at its default.
ConsolePiece text(const std::string& bytes) {
  ConsolePiece piece;
  piece.text = bytes;
  return piece;
}

TEST(TerminalSequences, EverySequenceTheProgramWritesIsUnderstood) {
  // One write can make several pieces: ESC[H without numbers means row 1, column 1, and the ESC[2J
  // after it is a piece of its own. The bell is no sequence and is expected back as text.
  const struct {
    std::string bytes;
    std::vector<ConsolePiece> pieces;
  } cases[] = {
      {clearScreenSequence(), {cursorTo(1, 1), step(ConsoleStep::EraseWindow)}},
      {cursorToSequence(2, 1), {cursorTo(2, 1)}},
      {cursorToSequence(25, 80), {cursorTo(25, 80)}},
      {normalColourSequence(), {step(ConsoleStep::NormalColour)}},
      {colourSequence(15), {colour(15)}},
      {colourSequence(1), {colour(1)}},
      {colourSequence(4), {colour(4)}},
      {colourSequence(6), {colour(6)}},
      {colourSequence(9), {colour(9)}},
      {cursorUpSequence(1), {counted(ConsoleStep::CursorUp, 1)}},
      {cursorUpSequence(12), {counted(ConsoleStep::CursorUp, 12)}},
      {cursorRightSequence(1), {counted(ConsoleStep::CursorRight, 1)}},
      {cursorRightSequence(79), {counted(ConsoleStep::CursorRight, 79)}},
      {eraseBelowSequence(), {step(ConsoleStep::EraseBelow)}},
      {std::string(1, kBell), {text("\a")}},
  };
  for (const auto& c : cases) {
    SequenceReader reader;
    // substr(1) keeps the first byte, such as a leading ESC, out of the failure message; it throws
    // on an empty string, so a case needs at least one byte.
    EXPECT_EQ(reader.read(c.bytes), c.pieces) << c.bytes.substr(1);
    EXPECT_TRUE(reader.pending.empty()) << c.bytes.substr(1);
  }
}

// Pins the exact bytes, since writer and reader sharing the same wrong number would still agree in
// the round trips.
TEST(TerminalSequences, SgrNinetySevenIsBrightWhite) {
  EXPECT_EQ(colourSequence(15), "\x1b[97m");
  EXPECT_EQ(normalColourSequence(), "\x1b[0m");
  EXPECT_EQ(clearScreenSequence(), "\x1b[H\x1b[2J");
  EXPECT_EQ(cursorToSequence(3, 14), "\x1b[3;14H");
}

// DOS numbers blue 1 and red 4, SGR the reverse, so a swap made on one side only fails here.
TEST(TerminalSequences, EveryDosColourComesBackAsItself) {
  for (int dos = 0; dos < 16; ++dos) {
    SequenceReader reader;
    EXPECT_EQ(reader.read(colourSequence(dos)), std::vector<ConsolePiece>{colour(dos)}) << dos;
  }
}

TEST(TerminalSequences, TextAndCutSequencesComeThroughWhole) {
  // Cut after "1" and after "3", the numbers must still join to 12 and 34. ESC O opens no sequence
  // the reader takes, so it stays text, in a piece starting at the ESC; ESC[5~ is complete but
  // becomes Ignored.
  const struct {
    std::vector<std::string> writes;
    std::vector<ConsolePiece> pieces;
  } cases[] = {
      {{"Name\x1b[97mGAME\x1b[0m\r\n"},
       {text("Name"), colour(15), text("GAME"), step(ConsoleStep::NormalColour), text("\r\n")}},
      {{"ab\x1b", "[5Acd"}, {text("ab"), counted(ConsoleStep::CursorUp, 5), text("cd")}},
      {{"\x1b[1", "2;3", "4H"}, {cursorTo(12, 34)}},
      {{"a\x1bOb"}, {text("a"), text("\x1bOb")}},
      {{"\x1b[5~x"}, {step(ConsoleStep::Ignored), text("x")}},
  };
  for (const auto& c : cases) {
    // One reader serves all writes of a case, because the start of a cut sequence waits in it for
    // the next read.
    SequenceReader reader;
    std::vector<ConsolePiece> pieces;
    for (const std::string& write : c.writes)
      for (ConsolePiece& piece : reader.read(write)) pieces.push_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.writes.front().substr(1);
    EXPECT_TRUE(reader.pending.empty());
  }
}

}  // namespace
}  // namespace kartuvo::platform

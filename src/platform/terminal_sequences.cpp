// The terminal's control sequences, made and read (terminal_sequences.h).
#include "terminal_sequences.h"

#include <algorithm>
#include <cstdlib>

namespace kartuvo::platform {

namespace {

constexpr char kEscape = '\x1b';
// DOS colour numbers to ANSI and back: the two list red and blue the other
// way round, and each order is its own inverse.
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string csi(const std::string& parameters, char final) { return std::string(1, kEscape) + "[" + parameters + final; }

// Turns one complete sequence into a piece. atoi stops at the semicolon, so "5;12" gives 5 and 12,
// and a missing parameter reads as 0, which each case then maps to its default.
ConsolePiece meaning(const std::string& parameters, char final) {
  ConsolePiece piece;
  std::size_t semicolon = parameters.find(';');
  int first = std::atoi(parameters.c_str());
  int second = semicolon == std::string::npos ? 0 : std::atoi(parameters.c_str() + semicolon + 1);
  switch (final) {
    case 'm':
      if (first == 0) {
        piece.step = ConsoleStep::NormalColour;
      } else if ((first >= 30 && first <= 37) || (first >= 90 && first <= 97)) {
        piece.step = ConsoleStep::Colour;
        // The last digit is the ANSI colour and the nineties add 8: 91 gives kAnsiOrder[1] + 8 =
        // 12.
        piece.colour = kAnsiOrder[first % 10] + (first >= 90 ? 8 : 0);
      } else {
        piece.step = ConsoleStep::Ignored;
      }
      return piece;
    case 'H':
      piece.step = ConsoleStep::CursorTo;
      piece.row = first > 0 ? first : 1;
      piece.column = second > 0 ? second : 1;
      return piece;
    case 'A':
    case 'C':
      piece.step = final == 'A' ? ConsoleStep::CursorUp : ConsoleStep::CursorRight;
      piece.count = std::max(first, 1);
      return piece;
    case 'J': piece.step = first == 2 ? ConsoleStep::EraseWindow : ConsoleStep::EraseBelow; return piece;
    case 'K': piece.step = ConsoleStep::EraseRight; return piece;
    default: piece.step = ConsoleStep::Ignored; return piece;
  }
}

// Dropping empty text keeps two sequences in a row from yielding a blank piece between them.
void addText(std::vector<ConsolePiece>& pieces, std::string_view text) {
  if (text.empty()) return;
  ConsolePiece piece;
  piece.text = std::string(text);
  pieces.push_back(std::move(piece));
}

}  // namespace

std::string clearScreenSequence() { return csi("", 'H') + csi("2", 'J'); }

std::string cursorToSequence(int row, int column) {
  return csi(std::to_string(row) + ";" + std::to_string(column), 'H');
}

std::string normalColourSequence() { return csi("0", 'm'); }

std::string colourSequence(int dosColour) {
  // The reverse of the 'm' case in meaning: colour 12 gives 90 + kAnsiOrder[4] = 91.
  int base = dosColour >= 8 ? 90 : 30;
  return csi(std::to_string(base + kAnsiOrder[dosColour & 7]), 'm');
}

std::string cursorUpSequence(int rows) { return csi(std::to_string(rows), 'A'); }

std::string cursorRightSequence(int columns) { return csi(std::to_string(columns), 'C'); }

std::string eraseBelowSequence() { return csi("", 'J'); }

std::vector<ConsolePiece> SequenceReader::read(std::string_view data) {
  // What the last call held back begins with its ESC, so putting it in front lets the scan below
  // start that sequence afresh.
  std::string bytes = pending + std::string(data);
  pending.clear();
  std::vector<ConsolePiece> pieces;
  // `start` is the first byte not yet handed out as a piece; `i` runs ahead of it looking for an
  // ESC.
  std::size_t start = 0, i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEscape) {
      ++i;
      continue;
    }
    addText(pieces, std::string_view(bytes).substr(start, i - start));
    if (i + 1 >= bytes.size()) {
      pending = bytes.substr(i);
      return pieces;
    }
    if (bytes[i + 1] != '[') {  // no sequence the program writes: shown as it is
      // The ESC becomes the first byte of the next text piece, while `i` steps past it so that it
      // is not examined again.
      start = i;
      ++i;
      continue;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    // The parameters ran to the end without a final byte. "ESC[3" is kept whole, and a following
    // "1m" completes it as colour 4.
    if (end == bytes.size()) {
      pending = bytes.substr(i);
      return pieces;
    }
    // Whatever byte ends the parameters is taken as the final one and consumed; meaning answers
    // Ignored for those it does not know.
    pieces.push_back(meaning(bytes.substr(i + 2, end - i - 2), bytes[end]));
    i = start = end + 1;
  }
  // Text after the last sequence goes out at once; only an unfinished sequence waits for the next
  // call.
  addText(pieces, std::string_view(bytes).substr(start));
  return pieces;
}

}  // namespace kartuvo::platform

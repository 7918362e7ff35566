// The line format of system/hashes.txt: the bytes of a line, what is read as
// one and what is not, the last line of a record counting, and the torn
// line a killed append leaves.
#include "hash_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace kartuvo {
namespace {

// The texts here and the bytes in sampleLine are spelled out separately, so the format test does
// not check the code against its own output.
const std::string kSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
const std::string kCrc = "352441c2";

std::string hexRun(const std::string& pair, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += pair;
  return text;
}

// Signature bytes 00 01 02 ... 3f; the name "Zanac" and 43 blanks.
const std::string kSignatureHex = [] {
  // Built without the hex functions under test: i = 0x3f gives '3' from the high four bits and 'f'
  // from the low four.
  std::string text;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 64; ++i) {
    text += digits[i >> 4];
    text += digits[i & 15];
  }
  return text;
}();
// Five bytes and 43 blanks make 48, so 10 + 86 = 96 digits.
const std::string kNameHex = "5a616e6163" + hexRun("20", 43);

// The same record as kGood, in memory. The two must change together, since tests compare one with
// the other.
HashLine sampleLine() {
  HashLine line;
  const unsigned char sha1[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                  0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
  for (int i = 0; i < 20; ++i) line.hash.sha1[i] = sha1[i];
  line.hash.crc32 = 0x352441c2;
  line.hash.size = 16384;
  for (int i = 0; i < 64; ++i) line.signature[i] = static_cast<unsigned char>(i);
  line.nameField = toNameField("Zanac");
  return line;
}

std::string fields(const std::string& sha1, const std::string& crc, const std::string& size,
                   const std::string& signature, const std::string& name) {
  return sha1 + "\t" + crc + "\t" + size + "\t" + signature + "\t" + name;
}

// Must stand below the four constants it joins: within one source file they are initialized in the
// order they are written.
const std::string kGood = fields(kSha1, kCrc, "16384", kSignatureHex, kNameHex);

// Compares all three members of HashLine; one added there has to be added here, or the round trips
// would not notice its loss.
bool sameLine(const HashLine& a, const HashLine& b) {
  return a.hash == b.hash && a.signature == b.signature && a.nameField == b.nameField;
}

TEST(HashLines, FormatIsLowerCaseHexAndCrLf) {
  EXPECT_EQ(formatHashLine(sampleLine()), kGood + "\r\n");
}

TEST(HashLines, EveryByteOfAFieldSurvivesTheLine) {
  HashLine line;
  // Runs from 0xFF down to 0xFF - 19 * 13 = 8, so no value wraps and high bytes are covered too.
  for (int i = 0; i < 20; ++i) line.hash.sha1[i] = static_cast<std::uint8_t>(0xFF - i * 13);
  line.hash.crc32 = 0x0000000F;
  // The largest 64-bit value, 20 digits long, while the small CRC-32 above shows that leading
  // zeros are kept to fill 8 digits.
  line.hash.size = 18446744073709551615ull;
  // Ends at 63 * 4 + 3 = 255, the last value that fits a byte.
  for (int i = 0; i < 64; ++i) line.signature[i] = static_cast<unsigned char>(i * 4 + 3);
  // Bytes that would break a line of text: CR, LF, TAB, NUL, Ctrl-Z.
  line.nameField = toNameField(std::string("a\r\nb\tc\0d\x1A\xA4", 10));
  // The name was given with its length, 10, because as a plain C string it would have ended at its
  // NUL.
  std::string text = formatHashLine(line);
  EXPECT_EQ(text.find_first_of("\r\n\t", 0), 40u);  // the first TAB, after the SHA-1
  EXPECT_NE(text.find("\t0000000f\t18446744073709551615\t"), std::string::npos);
  HashLine back;
  // Takes off the LF alone; the CR is left for the parser to remove, as it is when a file is read.
  ASSERT_TRUE(parseHashLine(std::string_view(text).substr(0, text.size() - 1), back));
  EXPECT_TRUE(sameLine(back, line));
}

// Most refused cases spoil one thing in a good line. Where the fault is a character, the field
// keeps its length, so that the length check cannot hide it: the CR inside the name field follows
// 94 digits and is followed by one more, 96 in all. The four-field case is cut after 184 bytes,
// just before the fourth TAB. A doubled TAB makes an empty size and pushes the later fields along.
TEST(HashLines, WhatIsReadAsALine) {
  struct Case {
    const char* what;
    std::string line;  // without its LF
    bool read;
  } cases[] = {
      {"CR before the LF", kGood + "\r", true},
      {"LF alone", kGood, true},
      {"upper-case hex", fields("A9993E364706816ABA3E25717850C26C9CD0D89D", "352441C2", "16384",
                                kSignatureHex, kNameHex), true},
      {"a field of a later version", kGood + "\tmapper=ASCII8\r", true},
      {"two later fields", kGood + "\tx\ty\r", true},
      {"an empty later field", kGood + "\t\r", true},
      {"leading zeros in the size", fields(kSha1, kCrc, "0016384", kSignatureHex, kNameHex), true},
      {"empty line", "", false},
      {"CR alone", "\r", false},
      {"four fields", fields(kSha1, kCrc, "16384", kSignatureHex, kNameHex).substr(0, 40 + 1 + 8 + 1 + 5 + 1 + 128), false},
      {"SHA-1 one digit short", fields(kSha1.substr(1), kCrc, "16384", kSignatureHex, kNameHex), false},
      {"SHA-1 one digit long", fields(kSha1 + "0", kCrc, "16384", kSignatureHex, kNameHex), false},
      {"SHA-1 not hex", fields("g" + kSha1.substr(1), kCrc, "16384", kSignatureHex, kNameHex), false},
      {"CRC-32 of 7 digits", fields(kSha1, "52441c2", "16384", kSignatureHex, kNameHex), false},
      {"CRC-32 of 9 digits", fields(kSha1, "0352441c2", "16384", kSignatureHex, kNameHex), false},
      {"empty size", fields(kSha1, kCrc, "", kSignatureHex, kNameHex), false},
      {"signed size", fields(kSha1, kCrc, "+16384", kSignatureHex, kNameHex), false},
      {"size with a blank", fields(kSha1, kCrc, " 16384", kSignatureHex, kNameHex), false},
      {"size in hex", fields(kSha1, kCrc, "0x4000", kSignatureHex, kNameHex), false},
      {"size past 64 bits", fields(kSha1, kCrc, "18446744073709551616", kSignatureHex, kNameHex), false},
      {"signature one byte short", fields(kSha1, kCrc, "16384", kSignatureHex.substr(2), kNameHex), false},
      {"signature with a blank", fields(kSha1, kCrc, "16384", " " + kSignatureHex.substr(1), kNameHex), false},
      {"name field one byte short", fields(kSha1, kCrc, "16384", kSignatureHex, kNameHex.substr(2)), false},
      {"name field of odd length", fields(kSha1, kCrc, "16384", kSignatureHex, kNameHex + "2"), false},
      {"name field as text", fields(kSha1, kCrc, "16384", kSignatureHex, "Zanac" + std::string(43, ' ')), false},
      {"CR inside the name field", fields(kSha1, kCrc, "16384", kSignatureHex, kNameHex.substr(0, 94) + "\r2"), false},
      {"two TABs between fields", fields(kSha1, kCrc + "\t", "16384", kSignatureHex, kNameHex), false},
      {"blanks in place of TABs", kSha1 + " " + kCrc + " 16384 " + kSignatureHex + " " + kNameHex, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HashLine line;
    // Differs from the sample's 16384, so a refused line that had been written to `out` in part
    // would show.
    line.hash.size = 7;
    EXPECT_EQ(parseHashLine(c.line, line), c.read);
    if (c.read) EXPECT_TRUE(sameLine(line, sampleLine()));
    else EXPECT_EQ(line.hash.size, 7u);  // untouched
  }
}

// The name picks the key and the size tells which line was kept; signature, SHA-1 and CRC-32 stay
// those of the sample.
HashLine lineFor(const char* name, std::uint64_t size) {
  HashLine line = sampleLine();
  line.nameField = toNameField(name);
  line.hash.size = size;
  return line;
}

TEST(HashLines, TheLastLineOfARecordCountsInTheFirstOnesPlace) {
  std::string bytes = formatHashLine(lineFor("Zanac", 1)) + formatHashLine(lineFor("Knightmare", 2)) +
                      formatHashLine(lineFor("Zanac", 3));
  HashFileContents contents = parseHashFile(bytes);
  ASSERT_EQ(contents.table.lines.size(), 2u);
  EXPECT_EQ(trimNameField(contents.table.lines[0].nameField), "Zanac");
  // Zanac came with 1 and then with 3: the later size is held, but at place 0, ahead of
  // Knightmare, where the key first appeared.
  EXPECT_EQ(contents.table.lines[0].hash.size, 3u);
  EXPECT_EQ(contents.table.lines[1].hash.size, 2u);
  const HashLine* zanac = findHashLine(contents.table, sampleLine().signature, toNameField("Zanac"));
  ASSERT_NE(zanac, nullptr);
  EXPECT_EQ(zanac->hash.size, 3u);
  EXPECT_EQ(contents.unreadable, 0u);
  EXPECT_FALSE(hasTornLine(contents));
}

// A line belongs to its signature and its name field together, all 48 bytes:
// a name that differs in letter case or in a blank is another record.
TEST(HashLines, KeyIsSignatureAndWholeNameField) {
  HashTable table;
  putHashLine(table, lineFor("Zanac", 1));
  HashLine otherSignature = lineFor("Zanac", 2);
  // Changes the last signature byte from 3f to 3e, one bit in 64 bytes, so a comparison that
  // stopped early would merge the two records.
  otherSignature.signature[63] ^= 1;
  putHashLine(table, otherSignature);
  EXPECT_EQ(table.lines.size(), 2u);
  EXPECT_EQ(findHashLine(table, sampleLine().signature, toNameField("ZANAC")), nullptr);
  EXPECT_EQ(findHashLine(table, sampleLine().signature, toNameField(" Zanac")), nullptr);
  EXPECT_EQ(findHashLine(table, sampleLine().signature, toNameField("Zanac"))->hash.size, 1u);
  EXPECT_EQ(findHashLine(table, otherSignature.signature, toNameField("Zanac"))->hash.size, 2u);
}

TEST(HashLines, ErasedLineLeavesTheOthersFoundInTheirOrder) {
  HashTable table;
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (std::uint64_t i = 0; i < 5; ++i) putHashLine(table, lineFor(names[i], i));
  EXPECT_TRUE(eraseHashLine(table, sampleLine().signature, toNameField("B")));
  EXPECT_FALSE(eraseHashLine(table, sampleLine().signature, toNameField("B")));
  ASSERT_EQ(table.lines.size(), 4u);
  const char* left[] = {"A", "C", "D", "E"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(trimNameField(table.lines[i].nameField), left[i]);
    const HashLine* found = findHashLine(table, sampleLine().signature, toNameField(left[i]));
    ASSERT_NE(found, nullptr) << left[i];
    EXPECT_EQ(trimNameField(found->nameField), left[i]);
  }
  // An erased key has lost its place: put in again, it goes to the end and not back between A and
  // C.
  putHashLine(table, lineFor("B", 9));
  EXPECT_EQ(trimNameField(table.lines.back().nameField), "B");
}

TEST(HashLines, WholeFiles) {
  // With a size of one digit each of these lines is 279 bytes long, 278 when it ends in LF alone.
  const std::string a = formatHashLine(lineFor("A", 1));
  const std::string b = formatHashLine(lineFor("B", 2));
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t lines;
    std::size_t unreadable;
    // Counts refused lines too, as they end in an LF: "garbage" with its CR LF adds 9, and the
    // three blank lines add 2 + 1 + 2 = 5. A torn line adds nothing, even one that lacks just its
    // LF.
    std::uint64_t wholeLength;
  } cases[] = {
      {"empty file", "", 0, 0, 0},
      {"two lines", a + b, 2, 0, (a + b).size()},
      {"LF alone", a.substr(0, a.size() - 2) + "\n" + b, 2, 0, (a + b).size() - 1},
      {"torn last line", a + b.substr(0, 100), 1, 0, a.size()},
      {"torn line that lacks only its LF", a + b.substr(0, b.size() - 1), 1, 0, a.size()},
      {"torn line without CR LF, whole to look at", a + b.substr(0, b.size() - 2), 1, 0, a.size()},
      {"nothing but a torn line", b.substr(0, 10), 0, 0, 0},
      {"a line that is no line between two", a + "garbage\r\n" + b, 2, 1, (a + b).size() + 9},
      {"blank lines", "\r\n" + a + "\n\r\n", 1, 3, a.size() + 5},
      {"a Ctrl-Z is no end", a + "\x1A" + "\r\n" + b, 2, 1, (a + b).size() + 3},
      {"NUL bytes are no line", std::string(300, '\0') + "\n" + b, 1, 1, 301 + b.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HashFileContents contents = parseHashFile(c.bytes);
    EXPECT_EQ(contents.table.lines.size(), c.lines);
    EXPECT_EQ(contents.unreadable, c.unreadable);
    EXPECT_EQ(contents.length, c.bytes.size());
    EXPECT_EQ(contents.wholeLength, c.wholeLength);
    // The expected answer comes from the case's own numbers, so the empty file, with 0 of 0 bytes,
    // must not count as torn.
    EXPECT_EQ(hasTornLine(contents), c.wholeLength < c.bytes.size());
  }
}

// The bytes come from the disk in pieces; a line cut between two pieces, at
// any byte, is read as a whole one.
TEST(HashLines, PiecesSplitAnywhereReadAsTheWhole) {
  // Holds a line, a refused line, another line and a torn end of 3 bytes, so the cuts fall in each
  // kind and on both sides of an LF.
  const std::string bytes = formatHashLine(lineFor("A", 1)) + "bad\n" + formatHashLine(lineFor("B", 2)) + "tor";
  HashFileContents whole = parseHashFile(bytes);
  // Runs up to and including the full size, so that an empty first piece and an empty second one
  // are tried as well.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A new reader for each cut, as finishing moves the contents out. No length is announced
    // beforehand; that call just makes room.
    HashFileReader reader;
    feedHashFile(reader, std::string_view(bytes).substr(0, cut));
    feedHashFile(reader, std::string_view(bytes).substr(cut));
    HashFileContents contents = finishHashFile(reader);
    ASSERT_EQ(contents.table.lines.size(), 2u);
    EXPECT_TRUE(sameLine(contents.table.lines[1], whole.table.lines[1]));
    EXPECT_EQ(contents.unreadable, 1u);
    // The 3 bytes of "tor" are in the length but not in the whole length, wherever the cut fell.
    EXPECT_EQ(contents.wholeLength, bytes.size() - 3);
    EXPECT_EQ(contents.length, bytes.size());
  }
}

// An endless line is not kept while its end is looked for, and the lines
// after it are read.
TEST(HashLines, OverlongLineIsNoLineAndCostsNoMemory) {
  HashFileReader reader;
  // Exactly the longest length kept: the first piece is still held, and the second takes the line
  // over the limit and empties pending. The 64 pieces come to 4 MiB.
  std::string junk(1 << 16, 'x');
  for (int i = 0; i < 64; ++i) feedHashFile(reader, junk);
  // Looks at the capacity, not the size, because a cleared string may hold on to its memory. The
  // bound leaves room for a string that grows by doubling.
  EXPECT_LE(reader.pending.capacity(), std::size_t{1} << 17);
  const std::string b = formatHashLine(lineFor("B", 2));
  // The LF ends the endless line, which counts once as unreadable however many pieces it took; the
  // reader must then drop its overlong mark to read the good line in the same piece.
  feedHashFile(reader, "\n" + b);
  HashFileContents contents = finishHashFile(reader);
  EXPECT_EQ(contents.table.lines.size(), 1u);
  EXPECT_EQ(contents.unreadable, 1u);
  EXPECT_FALSE(hasTornLine(contents));
}

}  // namespace
}  // namespace kartuvo

/*
 * Tests the CRC code: clsCRC with its CRC-32 and CRC-16 choice, its running value fed in pieces or
 * loaded directly, and reading a file through a file system that can be made to fail. It also
 * checks that the fast CRC-32 kernel agrees with the table kernel. The text helpers CrcText,
 * FileCrcText and FileExtension are covered as well.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "project/cls_crc.h"
#include "project/crc_kernels.h"
#include "project/file_fingerprint.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// A fixed seed makes every run see the same bytes; each byte is the low eight bits of one 32-bit
// draw.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(gen());
  return out;
}

TEST(ClsCrc, StandardCheckValues) {
  clsCRC crc;
  // A new object computes CRC-32, and "123456789" is the usual check input for both algorithms.
  EXPECT_EQ(CrcText(crc.CalculateString("123456789")), "CBF43926");
  crc.Algorithm(clsCRC::kCrc16);
  EXPECT_EQ(crc.Algorithm(), clsCRC::kCrc16);
  EXPECT_EQ(CrcText(crc.CalculateString("123456789")), "31C3");
}

TEST(ClsCrc, NewObjectIsCrc32AndAnyNonZeroSelectorMeansCrc32) {
  clsCRC crc;
  EXPECT_EQ(crc.Algorithm(), clsCRC::kCrc32);
  crc.Algorithm(7);
  EXPECT_EQ(CrcText(crc.CalculateString("123456789")), "CBF43926");
}

TEST(ClsCrc, EmptyInputLeavesClearedValue) {
  clsCRC crc;
  // Both algorithms give 0 for no input.
  EXPECT_EQ(crc.CalculateBytes({}), 0);
  crc.Algorithm(clsCRC::kCrc16);
  EXPECT_EQ(crc.CalculateBytes({}), 0);
}

TEST(ClsCrc, PiecewiseFeedingEqualsOneCall) {
  for (int algorithm : {clsCRC::kCrc16, clsCRC::kCrc32}) {
    auto data = RandomBytes(100003, 7);
    clsCRC whole;
    whole.Algorithm(algorithm);
    int32_t expected = whole.CalculateBytes(data);
    clsCRC parts;
    parts.Algorithm(algorithm);
    // AddBytes builds on the running value, so it starts from a cleared one, as the single
    // CalculateBytes call does.
    parts.Clear();
    for (size_t at = 0; at < data.size();) {
      // Pieces run from 1 to 977 bytes depending on the offset, so the splits fall at many
      // different places; the min trims the last piece to what is left.
      size_t n = std::min<size_t>(data.size() - at, 1 + at % 977);
      parts.AddBytes({data.data() + at, n});
      at += n;
    }
    EXPECT_EQ(parts.Value(), expected) << "algorithm " << algorithm;
  }
}

TEST(ClsCrc, SwitchingAlgorithmClearsRunningValue) {
  clsCRC crc;
  crc.AddString("some bytes");
  crc.Algorithm(clsCRC::kCrc16);
  EXPECT_EQ(crc.Value(), 0);
  crc.AddString("x");
  crc.Algorithm(clsCRC::kCrc32);
  EXPECT_EQ(crc.Value(), 0);
}

TEST(ClsCrc, ValueSetLoadsTheRegister) {
  clsCRC crc;
  crc.AddString("1234");
  // Value() gives the register with its final inversion applied, so XOR with all ones gives back
  // the raw register after "1234". Loading that into a new object and feeding "56789" must then
  // give the CRC of the whole nine bytes.
  int32_t reg_after_prefix = crc.Value() ^ static_cast<int32_t>(0xFFFFFFFF);
  clsCRC resumed;
  resumed.Value(reg_after_prefix);
  EXPECT_EQ(CrcText(resumed.AddString("56789")), "CBF43926");
}

// The fast kernel must agree with the one-byte-at-a-time reference for every length and
// alignment the folding code treats specially.
TEST(CrcKernels, FastKernelMatchesTableReference) {
  auto data = RandomBytes(70000, 11);
  // Odd offsets make the input start unaligned.
  for (size_t offset : {0, 1, 3, 7, 15}) {
    for (size_t len : {0, 1, 2, 15, 16, 17, 63, 64, 65, 255, 256, 257, 1023, 4096, 65536}) {
      // Each length gets a different start value, so the kernels must agree from any register, not
      // only the usual all-ones start.
      uint32_t start = 0xFFFFFFFFu ^ static_cast<uint32_t>(len * 2654435761u);
      EXPECT_EQ(Crc32UpdateFast(start, data.data() + offset, len),
                Crc32UpdateByTable(start, data.data() + offset, len))
          << "offset " << offset << " length " << len;
    }
  }
}

TEST(CrcKernels, TableIsTheStandardOne) {
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
}

TEST(CrcText, HexWithoutLeadingZerosAndEightDigitsWhenTopBitSet) {
  struct Case {
    // No value prints as "0", just like zero, and a negative value prints as its unsigned 32-bit
    // pattern.
    std::optional<int32_t> value;
    const char* text;
  } cases[] = {
      {std::nullopt, "0"}, {0, "0"},
      {0x1A2B, "1A2B"},    {static_cast<int32_t>(0x80000000u), "80000000"},
      {-1, "FFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(CrcText(c.value), c.text);
}

TEST(CalculateFile, EmptyMissingAndUnreadableFilesGiveNoValue) {
  test::TempTree tree({{"empty", ""}, {"nine", "123456789"}, {"locked", "abc"}});
  test::FaultyFileSystem fs;
  fs.unreadable.insert(tree.Path("locked"));
  clsCRC crc;
  EXPECT_FALSE(crc.CalculateFile(tree.Path("empty"), fs).has_value());
  EXPECT_FALSE(crc.CalculateFile(tree.Path("missing"), fs).has_value());
  EXPECT_FALSE(crc.CalculateFile(tree.Path("locked"), fs).has_value());
  // A folder path also gives no value.
  EXPECT_FALSE(crc.CalculateFile(tree.root(), fs).has_value());
  EXPECT_EQ(CrcText(crc.CalculateFile(tree.Path("nine"), fs)), "CBF43926");
}

TEST(CalculateFile, ReadFailingHalfWayGivesNoValue) {
  test::TempTree tree({{"big", std::string(100, 'x')}});
  test::FaultyFileSystem fs;
  fs.failing_reads.insert(tree.Path("big"));
  clsCRC crc;
  EXPECT_FALSE(crc.CalculateFile(tree.Path("big"), fs).has_value());
}

// Files larger than the read buffer are streamed in blocks; the result must equal the CRC of
// the whole contents at once.
TEST(CalculateFile, StreamedFileEqualsCrcOfWholeContents) {
  // The size is two mebibytes plus an odd remainder.
  auto data = RandomBytes((size_t{1} << 20) * 2 + 12345, 3);
  std::string contents(data.begin(), data.end());
  test::TempTree tree({{"large.bin", contents}});
  clsCRC crc;
  int32_t expected = crc.CalculateBytes(data);
  EXPECT_EQ(crc.CalculateFile(tree.Path("large.bin"), RealFileSystem()), expected);
  // Switching to CRC-16 shows the streamed read also matches for the other algorithm.
  crc.Algorithm(clsCRC::kCrc16);
  int32_t expected16 = crc.CalculateBytes(data);
  EXPECT_EQ(crc.CalculateFile(tree.Path("large.bin"), RealFileSystem()), expected16);
}

TEST(FileCrcText, TextOfFiles) {
  test::TempTree tree({{"nine", "123456789"}, {"empty", ""}, {"odd name & #%'.txt", "a"}});
  EXPECT_EQ(FileCrcText(tree.Path("nine"), RealFileSystem()), "CBF43926");
  // An empty file and a missing file both give "0", the same text as a zero CRC.
  EXPECT_EQ(FileCrcText(tree.Path("empty"), RealFileSystem()), "0");
  EXPECT_EQ(FileCrcText(tree.Path("gone"), RealFileSystem()), "0");
  EXPECT_EQ(FileCrcText(tree.Path("odd name & #%'.txt"), RealFileSystem()), "E8B7BE43");
}

TEST(FileExtension, UpperCasedTextAfterLastDotOfTheName) {
  struct Case {
    const char* name;
    PathStyle style;
    const char* ext;
  } cases[] = {
      {"/data/a.gif", PathStyle::Posix, "GIF"},
      {"/data/b.tar.Gz", PathStyle::Posix, "GZ"},
      {"/data/README", PathStyle::Posix, "README"},
      {"/data/my.docs/README", PathStyle::Posix, "README"},
      {"/data/trailing.", PathStyle::Posix, ""},
      {"C:\\Data\\x.Jpg", PathStyle::Windows, "JPG"},
      {"C:\\my.docs\\Notes", PathStyle::Windows, "NOTES"},
      {"plain", PathStyle::Posix, "PLAIN"},
  };
  // The style sets the separator, so a dot in a folder name is never taken as the extension's
  // start. A name with no dot gives the whole name in upper case, and a trailing dot gives an
  // empty extension.
  for (const auto& c : cases) EXPECT_EQ(FileExtension(c.name, c.style), c.ext) << c.name;
}

}  // namespace
}  // namespace bw

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// Bytes no shorter run repeats, so a piece handed twice, lost or out of order shows.
std::string Counting(size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; out.size() < length; ++i) out += std::to_string(i) + ',';
  out.resize(length);
  return out;
}

// Files of no, one and several pieces, and the failures: each read piece by piece, and whole.
TEST(FilePieces, HandOverTheFileInPiecesOrSayWhyNot) {
  const std::string large = Counting(2 * kFilePieceSize + 5);
  test::TempTree t({{"empty", ""},
                    {"small", "abc"},
                    {"one-piece", Counting(kFilePieceSize)},
                    {"large", large},
                    {"torn", large},
                    {"locked", "x"}});
  test::FaultyFileSystem fs;
  fs.failing_reads.insert(t.Path("torn"));
  fs.unreadable.insert(t.Path("locked"));
  struct Case {
    const char* file;
    size_t pieces;       // handed over when every one is taken
    const char* reason;  // "" when it reads
  } cases[] = {
      {"empty", 0, ""},
      {"small", 1, ""},
      {"one-piece", 1, ""},
      {"large", 3, ""},
      {"torn", 1, "read failed"},
      {"locked", 0, "Permission denied"},
      {"missing", 0, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = t.Path(c.file);
    const bool reads = std::string(c.reason).empty();
    std::vector<std::string> pieces;
    int64_t size = -1;
    std::string why;
    const bool read = ReadFileInPieces(
        fs, path,
        [&](std::string_view piece) {
          EXPECT_FALSE(piece.empty());
          EXPECT_LE(piece.size(), kFilePieceSize);
          pieces.emplace_back(piece);
          return true;
        },
        &why, [&](int64_t length) { size = length; });
    EXPECT_EQ(read, reads);
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(pieces.size(), c.pieces);
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    why.clear();
    const std::optional<std::string> whole = ReadWholeFile(fs, path, &why);
    EXPECT_EQ(whole.has_value(), reads);
    EXPECT_EQ(why, c.reason);
    if (!reads) continue;
    EXPECT_EQ(joined, t.Read(c.file));
    EXPECT_EQ(*whole, joined);
    EXPECT_EQ(size, static_cast<int64_t>(joined.size()));
  }
}

// A reader that has what it needs stops the reading early, which is no failure.
TEST(FilePieces, ATakerThatHasEnoughEndsTheReading) {
  test::TempTree t({{"large", Counting(3 * kFilePieceSize)}});
  size_t pieces = 0;
  std::string why = "untouched";
  EXPECT_TRUE(ReadFileInPieces(
      RealFileSystem(), t.Path("large"), [&](std::string_view) { return ++pieces < 2; }, &why));
  EXPECT_EQ(pieces, 2u);
  EXPECT_EQ(why, "untouched");
}

}  // namespace
}  // namespace bw

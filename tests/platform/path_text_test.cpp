/*
 * Checks the text-only path helpers in both Windows and Posix styles, with no file system
 * involved: splitting a path into folder and name, collapsing doubled separators, swapping a root
 * prefix, validating folder paths and dropping a trailing separator. Each style uses its own
 * separator, so a backslash is an ordinary character in a Posix path.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Short aliases keep each case table row on one line.
constexpr auto W = PathStyle::Windows;
constexpr auto P = PathStyle::Posix;

TEST(PathText, FolderAndFileNameParts) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\Data\\sub\\a.txt", W, "C:\\Data\\sub\\", "a.txt"},
      {"a.txt", W, "", "a.txt"},
      {"C:\\Data\\", W, "C:\\Data\\", ""},
      {"/data/sub/a.txt", P, "/data/sub/", "a.txt"},
      {"/a.txt", P, "/", "a.txt"},
      {"back\\slash is a name", P, "", "back\\slash is a name"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderPart(c.path, c.style), c.folder) << c.path;
    EXPECT_EQ(FileNamePart(c.path, c.style), c.name) << c.path;
  }
}

TEST(PathText, CollapseSeparatorsIsOnePassOverPairs) {
  EXPECT_EQ(CollapseSeparators("D:\\Mirror\\\\sub\\a.txt", W), "D:\\Mirror\\sub\\a.txt");
  // Pairs are collapsed left to right without looking back, so three backslashes become two, four
  // also become two, and a UNC prefix loses one of its leading pair.
  EXPECT_EQ(CollapseSeparators("a\\\\\\b", W), "a\\\\b");
  EXPECT_EQ(CollapseSeparators("a\\\\\\\\b", W), "a\\\\b");
  EXPECT_EQ(CollapseSeparators("\\\\server\\share\\x", W), "\\server\\share\\x");
  EXPECT_EQ(CollapseSeparators("/m//x///y", P), "/m/x//y");
}

TEST(PathText, SwapRootWindowsExamples) {
  struct Case {
    const char* path;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"C:\\Data\\sub\\a.txt", "C:\\Data", "D:\\Mirror", "D:\\Mirror\\sub\\a.txt"},
      {"C:\\Data\\a.txt", "C:\\Data", "D:\\Mirror", "D:\\Mirror\\a.txt"},
      // Both roots are expected in the same form: a trailing separator on one side only glues
      // the first folder name onto the target root.
      {"C:\\Data\\sub\\a.txt", "C:\\Data\\", "D:\\Mirror", "D:\\Mirrorsub\\a.txt"},
      {"C:\\DATA\\x.txt", "c:\\data", "D:\\Mirror", "D:\\Mirror\\x.txt"},
      // Every occurrence is replaced, as projects made on Windows expect.
      {"C:\\Data\\C:\\Data\\x", "C:\\Data", "E:", "E:\\E:\\x"},
      {"C:\\Data\\x", "C:\\Data", "D:\\Mirror\\", "D:\\Mirror\\x"},
  };
  // Windows matching ignores case. A trailing separator on the target root is not doubled, as the
  // last case shows.
  for (const auto& c : cases) EXPECT_EQ(SwapRoot(c.path, c.from, c.to, W), c.expected) << c.path;
}

// In Posix style only a leading, case-sensitive match is swapped; any other path comes back
// unchanged.
TEST(PathText, SwapRootPosixReplacesOnlyTheLeadingRoot) {
  EXPECT_EQ(SwapRoot("/data/x/data/y", "/data", "/mirror", P), "/mirror/x/data/y");
  EXPECT_EQ(SwapRoot("/data/a.txt", "/data", "/mirror", P), "/mirror/a.txt");
  EXPECT_EQ(SwapRoot("/Data/a.txt", "/data", "/mirror", P), "/Data/a.txt");
  EXPECT_EQ(SwapRoot("/other/a.txt", "/data", "/mirror", P), "/other/a.txt");
  EXPECT_EQ(SwapRoot("/data/a.txt", "/data", "/mirror/", P), "/mirror/a.txt");
}

TEST(PathText, ValidFolderPathWindows) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"D:\\Backup", true},
      {"D:\\", true},
      {"\\\\server\\share", true},
      {"D:Backup", false},
      {"D:", false},
      {"D:\\Back.up", false},
      {"D:\\Back\\\\up", false},
      {"Backup", false},
      {"", false},
      {"\\folder", false},
      {"D:\\a&b", false},
      {"D:\\a;b", false},
      {"D:\\a/b", false},
      {"D:\\with space", true},
  };
  // A Windows folder path must start with a drive and a backslash, or with a double backslash.
  // Dots, doubled separators, forward slashes, ampersands and semicolons are rejected, while
  // spaces pass.
  for (const auto& c : cases) EXPECT_EQ(ValidFolderPath(c.text, W), c.valid) << c.text;
}

TEST(PathText, ValidFolderPathPosix) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"/", true},
      {"/data/backup", true},
      {"/data/my.backup", true},
      {"/data/a&b #%", true},
      {"/data/", true},
      {"data/backup", false},
      {"", false},
      {"/data/../etc", false},
      {"/data/./x", false},
      {"/data/..", false},
      {std::string("/da\0ta", 6), false},
  };
  // Posix paths need a leading slash and may contain no . or .. component and no NUL. The NUL case
  // is built with an explicit length so that the byte survives into the string.
  for (const auto& c : cases) EXPECT_EQ(ValidFolderPath(c.text, P), c.valid) << c.text;
}

// The separator is dropped except where it is the whole root: a lone slash, or a drive's
// backslash.
TEST(PathText, WithoutTrailingSeparatorKeepsBareRoots) {
  EXPECT_EQ(WithoutTrailingSeparator("/data/", P), "/data");
  EXPECT_EQ(WithoutTrailingSeparator("/", P), "/");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\Data\\", W), "C:\\Data");
  EXPECT_EQ(WithoutTrailingSeparator("C:\\", W), "C:\\");
}

}  // namespace
}  // namespace bw

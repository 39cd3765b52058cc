/*
 * Checks FolderExists and MakePath against real trees, and MakePath against a FaultyFileSystem set
 * to fail one level. FolderExists follows links and accepts only folders. MakePath creates each
 * absent level in order and passes through links to folders. It stops at the first level that is a
 * file or cannot be made, and its reason names that level's path.
 */
#include "platform/make_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using Files = std::map<std::string, std::string>;
using test::TempTree;
namespace fs = std::filesystem;

TEST(FolderExists, OnlyFoldersAndLinksToFolders) {
  TempTree tree(Files{{"dir/file.txt", "x"}});
  fs::create_directory_symlink(tree.Path("dir"), tree.Path("link"));
  fs::create_symlink(tree.Path("dir/file.txt"), tree.Path("filelink"));
  fs::create_symlink(tree.Path("nowhere"), tree.Path("dangling"));

  EXPECT_TRUE(FolderExists(RealFileSystem(), tree.Path("dir")));
  // A trailing separator still names the folder.
  EXPECT_TRUE(FolderExists(RealFileSystem(), tree.Path("dir/")));
  EXPECT_TRUE(FolderExists(RealFileSystem(), tree.Path("link")));
  EXPECT_TRUE(FolderExists(RealFileSystem(), "/"));
  EXPECT_FALSE(FolderExists(RealFileSystem(), tree.Path("dir/file.txt")));
  EXPECT_FALSE(FolderExists(RealFileSystem(), tree.Path("filelink")));
  EXPECT_FALSE(FolderExists(RealFileSystem(), tree.Path("dangling")));
  EXPECT_FALSE(FolderExists(RealFileSystem(), tree.Path("missing")));
  // The empty path counts as no folder.
  EXPECT_FALSE(FolderExists(RealFileSystem(), ""));
}

TEST(MakePath, CreatesEveryMissingLevel) {
  TempTree tree;
  const struct {
    const char* relative;
    const char* check;
  } cases[] = {
      {"a/b/c", "a/b/c"}, {"d/e/", "d/e"}, {"f//g", "f/g"}, {"a/b/c", "a/b/c"},  // already there
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(MakePath(RealFileSystem(), tree.Path(c.relative))) << c.relative;
    EXPECT_TRUE(fs::is_directory(tree.Path(c.check))) << c.relative;
  }
  EXPECT_TRUE(MakePath(RealFileSystem(), "/"));
}

TEST(MakePath, GoesThroughALinkToAFolder) {
  TempTree tree;
  tree.MakeFolder("real");
  fs::create_directory_symlink(tree.Path("real"), tree.Path("link"));
  EXPECT_TRUE(MakePath(RealFileSystem(), tree.Path("link/sub")));
  EXPECT_TRUE(fs::is_directory(tree.Path("real/sub")));
}

TEST(MakePath, FailsWhenALevelIsAFileOrCannotBeCreated) {
  TempTree tree(Files{{"file", "x"}});
  std::string why;
  EXPECT_FALSE(MakePath(RealFileSystem(), tree.Path("file"), &why));
  EXPECT_EQ(why, tree.Path("file") + ": not a folder");
  // The reason names the blocking level, file, rather than the full path asked for.
  EXPECT_FALSE(MakePath(RealFileSystem(), tree.Path("file/sub"), &why));
  EXPECT_EQ(why, tree.Path("file") + ": not a folder");
  EXPECT_FALSE(MakePath(RealFileSystem(), ""));

  test::FaultyFileSystem faulty;
  // Only a/b is set to fail, so a is created first and the walk stops there.
  faulty.failing_writes.insert(tree.Path("a/b"));
  EXPECT_FALSE(MakePath(faulty, tree.Path("a/b/c"), &why));
  EXPECT_EQ(why, tree.Path("a/b") + ": injected write failure");
  // Levels above the failure stay; nothing below it is attempted.
  EXPECT_TRUE(fs::is_directory(tree.Path("a")));
  EXPECT_FALSE(fs::exists(tree.Path("a/b")));
}

}  // namespace
}  // namespace bw

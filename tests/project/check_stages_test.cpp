#include "project/check_stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace bw {
namespace {

TEST(PathList, GivesBackEachPathWithItsNameAndSharedFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    // For each path after the first: whether it lies in the folder of the one before.
    std::vector<bool> same_folder;
  };
  const Case cases[] = {
      {"one folder", {"/w/a.txt", "/w/b.txt", "/w/c"}, {true, true}},
      {"down and back up",
       {"/w/d/e/x", "/w/d/e/y", "/w/d/z", "/w/top", "/w/d/e/again"},
       {true, false, false, false}},
      {"a folder whose name extends another's", {"/w/ab/x", "/w/a/bx", "/w/ab/y"}, {false, false}},
      {"the host's top folder", {"/x", "/y", "/a/x"}, {true, false}},
      {"no separator at all", {"plain", "other"}, {true}},
      {"an empty name after a folder", {"/w/", "/w/a"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathList list;
    for (const std::string& p : c.paths) list.Add(p);
    ASSERT_EQ(list.size(), c.paths.size());
    std::string buffer = "left over from before";
    for (size_t i = 0; i < c.paths.size(); ++i) {
      const std::string& p = c.paths[i];
      EXPECT_EQ(list.Path(i, buffer), p);
      EXPECT_EQ(list.Path(i), p);
      const size_t sep = p.rfind('/');
      const size_t name_at = sep == std::string::npos ? 0 : sep + 1;
      EXPECT_EQ(list.Name(i), p.substr(name_at)) << p;
      EXPECT_EQ(list.Folder(list.FolderOf(i)), p.substr(0, name_at)) << p;
      if (i > 0) {
        EXPECT_EQ(list.FolderOf(i) == list.FolderOf(i - 1), c.same_folder[i - 1]) << p;
      }
    }
  }
}

TEST(PathList, NamesAddedToAFolderLieInIt) {
  PathList list;
  list.Reserve(4, 8);
  list.AddFolder("/w/");
  list.AddName("a");
  list.AddName("bb");
  list.AddFolder("/w/sub/");
  list.AddFolder("/w/other/");  // a folder without files
  list.AddName("c");
  list.AddName("");
  const std::vector<std::string> expected = {"/w/a", "/w/bb", "/w/other/c", "/w/other/"};
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.Path(i), expected[i]);
  EXPECT_EQ(list.FolderOf(0), list.FolderOf(1));
  EXPECT_EQ(list.FolderOf(2), list.FolderOf(3));
  EXPECT_EQ(list.Folder(list.FolderOf(2)), "/w/other/");
}

// Which of the listing's lengths the walk keeps depends on what the caller asked for; a size is
// -1 where it did not look.
TEST(WalkProjectFolder, KeepsSizesOnlyWhereAskedFor) {
  const test::TempTree t({{"a.txt", "12345"}, {"sub/b.txt", ""}, {"sub/deeper/c.bin", "xyz"}});
  std::unique_ptr<FolderHandle> folder = RealFileSystem().OpenFolderRoot(t.root(), nullptr);
  ASSERT_TRUE(folder);
  const CheckRoot root(*folder);
  ProjectDefinition record;
  record.Path = t.root();
  record.IncludeSubfolders = true;
  record.AllFiles = true;
  struct Case {
    bool list_sizes;
    bool with_status;
    bool sizes_known;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                       Case{true, true, true}}) {
    SCOPED_TRACE(std::to_string(c.list_sizes) + std::to_string(c.with_status));
    StopToken stop;
    WalkOutcome walk = WalkProjectFolder(RealFileSystem(), root, record, stop, NullProgress(),
                                         c.list_sizes, c.with_status, 2);
    ASSERT_TRUE(walk.completed);
    ASSERT_EQ(walk.paths.size(), 3u);
    for (size_t i = 0; i < walk.paths.size(); ++i) {
      const std::string path = walk.paths.Path(i);
      const std::string below = path.substr(t.root().size() + 1);
      const int64_t size = static_cast<int64_t>(t.Read(below).size());
      EXPECT_EQ(walk.SizeOf(i), c.sizes_known ? size : -1) << below;
      // The folder a file is read through is the one its path names.
      const std::string_view folder = root.FolderOf(walk.paths, walk.paths.FolderOf(i));
      const size_t sep = below.rfind('/');
      EXPECT_EQ(folder, sep == std::string::npos ? "" : below.substr(0, sep)) << below;
      EXPECT_EQ(walk.paths.Name(i), below.substr(sep == std::string::npos ? 0 : sep + 1));
    }
    EXPECT_EQ(walk.SizeOf(walk.paths.size()), -1);
  }
}

}  // namespace
}  // namespace bw

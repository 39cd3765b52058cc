#include "sync/sync_roots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_tree.h"

namespace bw {
namespace {

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

TEST(SyncRootForm, DropsEveryTrailingSeparator) {
  EXPECT_EQ(SyncRootForm("/data/", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/data//", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/data", kPosix), "/data");
  EXPECT_EQ(SyncRootForm("/", kPosix), "");
  EXPECT_EQ(SyncRootForm("C:\\Data\\", kWin), "C:\\Data");
  EXPECT_EQ(SyncRootForm("C:\\", kWin), "C:");
  EXPECT_EQ(SyncRootForm("\\\\srv\\share\\", kWin), "\\\\srv\\share");
}

TEST(LiesUnder, StrictlyInsideWithoutDotSegments) {
  struct Case {
    const char* path;
    const char* root;
    PathStyle style;
    bool inside;
  } cases[] = {
      {"/data/a", "/data", kPosix, true},
      {"/data/sub/a", "/data", kPosix, true},
      {"/data", "/data", kPosix, false},
      {"/data/", "/data", kPosix, false},
      {"/database/a", "/data", kPosix, false},
      {"/Data/a", "/data", kPosix, false},
      {"/data/../x", "/data", kPosix, false},
      {"/data/sub/./a", "/data", kPosix, false},
      {"/data/..a", "/data", kPosix, true},  // dots inside a name are fine
      {"/anything", "", kPosix, true},       // under "/"
      {"C:\\DATA\\a", "c:\\data", kWin, true},
      {"C:\\Data2\\a", "C:\\Data", kWin, false},
      {"C:\\a", "C:", kWin, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LiesUnder(c.path, c.root, c.style), c.inside) << c.path << " in " << c.root;
  }
}

TEST(SyncFoldersProblem, RefusesEqualNestedAndRelativeFolders) {
  FileSystem& fs = RealFileSystem();
  struct Case {
    const char* source;
    const char* target;
    PathStyle style;
    bool refused;
  } cases[] = {
      {"/srv/data", "/srv/mirror", kPosix, false},
      {"/srv/data", "/srv/data-mirror", kPosix, false},
      {"/srv/data", "/srv/data", kPosix, true},
      {"/srv/data/", "/srv/data", kPosix, true},
      {"/srv/data", "/srv/data/mirror", kPosix, true},
      {"/srv/data/inner", "/srv/data", kPosix, true},
      {"/", "/srv/mirror", kPosix, true},
      {"/srv/data", "/", kPosix, true},
      {"/srv/data", "", kPosix, true},
      {"/srv/data", "mirror", kPosix, true},
      {"/srv/data", "/srv/x/../data", kPosix, true},
      {"C:\\Data", "c:\\DATA\\Mirror", kWin, true},
      {"C:\\Data\\", "C:\\data", kWin, true},
      {"C:\\Data", "D:\\Data", kWin, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SyncFoldersProblem(fs, c.source, c.target, c.style).has_value(), c.refused)
        << c.source << " -> " << c.target;
  }
}

TEST(SyncFoldersProblem, SeesNestingThroughALink) {
  test::TempTree t;
  t.MakeFolder("data");
  ASSERT_EQ(::symlink(t.Path("data").c_str(), t.Path("link-to-data").c_str()), 0);
  FileSystem& fs = RealFileSystem();
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("data"), t.Path("link-to-data")));
  // The target need not exist yet: its existing part is resolved.
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("data"), t.Path("link-to-data/mirror/deeper")));
  EXPECT_TRUE(SyncFoldersProblem(fs, t.Path("link-to-data/sub"), t.Path("data")));
  EXPECT_FALSE(SyncFoldersProblem(fs, t.Path("data"), t.Path("mirror")));
  EXPECT_FALSE(SyncFoldersProblem(fs, t.Path("data"), t.Path("not/there/yet")));
}

}  // namespace
}  // namespace bw

// The copy the synchronisation relies on: temporary name, rename, kept time and modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"

namespace bw {
namespace {

using Tree = std::map<std::string, std::string>;

// Copies `from` to `to` (both below the tree's root) as the synchronisation does, through a
// handle on the root; the failure's reason in `why`.
bool Copy(const test::TempTree& t, const std::string& from, const std::string& to,
          std::string* why) {
  auto root = RealFileSystem().OpenFolderRoot(t.root());
  FsError error;
  if (root && root->CopyFileFrom(*root, from, to, &error)) return true;
  *why = error.reason;
  return false;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

TEST(CopyFileFrom, CopiesBytesTimeAndModesThroughATemporaryName) {
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  test::TempTree t({{"src/big.bin", big}, {"src/empty", ""}, {"dst/big.bin", "old"}});
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, t.Path("src/big.bin").c_str(), times, 0), 0);
  ASSERT_EQ(::chmod(t.Path("src/big.bin").c_str(), 0640), 0);
  // A read-only target is replaced all the same: the rename needs only the folder.
  ASSERT_EQ(::chmod(t.Path("dst/big.bin").c_str(), 0444), 0);

  std::string why;
  ASSERT_TRUE(Copy(t, "src/big.bin", "dst/big.bin", &why)) << why;
  ASSERT_TRUE(Copy(t, "src/empty", "dst/empty", &why)) << why;
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"big.bin", big}, {"empty", ""}}));
  const struct stat st = StatOf(t.Path("dst/big.bin"));
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CopyFileFrom, AFailedCopyLeavesTheTargetAsItWas) {
  test::TempTree t({{"src/a", "new"}, {"dst/a", "old"}, {"elsewhere", "secret"}});
  ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path("src/link").c_str()), 0);
  std::string why;
  EXPECT_FALSE(Copy(t, "src/missing", "dst/a", &why));
  EXPECT_EQ(why, "No such file or directory");
  // Links are not followed: the walk never reports them, so one here took a file's place.
  EXPECT_FALSE(Copy(t, "src/link", "dst/a", &why));
  EXPECT_FALSE(Copy(t, "src", "dst/a", &why));
  EXPECT_FALSE(Copy(t, "src/a", "dst/no-folder/a", &why));
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a", "old"}}));
}

TEST(CopyFileFrom, ALongNameStillGetsATemporaryName) {
  const std::string name(250, 'n');
  test::TempTree t({{"src/" + name, "x"}});
  t.MakeFolder("dst");
  std::string why;
  EXPECT_TRUE(Copy(t, "src/" + name, "dst/" + name, &why)) << why;
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{name, "x"}}));
}

TEST(RealPath, ResolvesLinksAndDots) {
  test::TempTree t;
  t.MakeFolder("real/sub");
  ASSERT_EQ(::symlink(t.Path("real").c_str(), t.Path("link").c_str()), 0);
  FileSystem& fs = RealFileSystem();
  auto root = fs.RealPath(t.root());
  ASSERT_TRUE(root);
  EXPECT_EQ(fs.RealPath(t.Path("link/sub/../sub")), *root + "/real/sub");
  EXPECT_EQ(fs.RealPath(t.Path("missing")), std::nullopt);
}

}  // namespace
}  // namespace bw

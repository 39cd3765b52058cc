// The copy the synchronisation relies on: temporary name, rename, kept time and modes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/stop_token.h"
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

// The copy that looks at its source once, through the file it reads.
CheckedCopy CheckedCopyOf(const test::TempTree& t, const std::string& from, const std::string& to,
                          int64_t size, bool same_time, std::string* why,
                          const ReplaceHook& hook = {}) {
  auto root = RealFileSystem().OpenFolderRoot(t.root());
  if (!root) return CheckedCopy::Failed;
  CopyExpectation expected;
  expected.size = size;
  expected.same_time = [same_time](int64_t) { return same_time; };
  FsError error;
  const CheckedCopy outcome = root->CopyCheckedFrom(*root, from, to, expected, &error, hook);
  *why = error.reason;
  return outcome;
}

TEST(CopyCheckedFrom, CopiesLikeCopyFileFromWhenTheSourceIsAsExpected) {
  test::TempTree t({{"src/a", "new!"}, {"dst/a", "old"}, {"dst/b", "keep"}});
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, t.Path("src/a").c_str(), times, 0), 0);
  ASSERT_EQ(::chmod(t.Path("src/a").c_str(), 0640), 0);
  std::string why;
  EXPECT_EQ(CheckedCopyOf(t, "src/a", "dst/a", 4, true, &why), CheckedCopy::Done) << why;
  EXPECT_EQ(CheckedCopyOf(t, "src/a", "dst/new", 4, true, &why), CheckedCopy::Done) << why;
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a", "new!"}, {"b", "keep"}, {"new", "new!"}}));
  const struct stat st = StatOf(t.Path("dst/a"));
  EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Gives `folder` a default ACL of owner rwx, group and others nothing, which decides the bits of
// files created in it instead of the umask. False where the file system has no ACLs.
bool GiveDefaultAcl(const std::string& folder) {
  std::vector<uint8_t> value = {2, 0, 0, 0};  // version 2, then tag, permissions, id
  for (const auto& [tag, perm] : {std::pair{0x01, 7}, std::pair{0x04, 0}, std::pair{0x20, 0}}) {
    const uint8_t entry[8] = {
        static_cast<uint8_t>(tag), 0, static_cast<uint8_t>(perm), 0, 0xff, 0xff, 0xff, 0xff};
    value.insert(value.end(), entry, entry + 8);
  }
  return ::setxattr(folder.c_str(), "system.posix_acl_default", value.data(), value.size(), 0) == 0;
}

// A copy into the folder it is made in (no level between) keeps the source's permission bits
// whichever bits the umask would take and whether or not a default ACL decides them instead.
TEST(CopyCheckedFrom, KeepsThePermissionBitsWhateverTheFolderCreatesFilesWith) {
  test::TempTree t({{"src/x", "data"}});
  ::mkdir(t.Path("plain").c_str(), 0755);
  ::mkdir(t.Path("acl").c_str(), 0755);
  const bool acl = GiveDefaultAcl(t.Path("acl"));
  auto source = RealFileSystem().OpenFolderRoot(t.Path("src"));
  ASSERT_TRUE(source);
  int n = 0;
  for (const char* folder : {"plain", "acl"}) {
    if (std::string(folder) == "acl" && !acl) continue;
    auto target = RealFileSystem().OpenFolderRoot(t.Path(folder));
    ASSERT_TRUE(target);
    for (const mode_t mode : {0644, 0600, 0755, 0444, 0640, 0666, 0777, 0604, 0200}) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(mode));
      SCOPED_TRACE(std::string(folder) + " " + octal);
      ASSERT_EQ(::chmod(t.Path("src/x").c_str(), mode), 0);
      CopyExpectation expected;
      expected.size = 4;
      FsError error;
      const std::string name = "c" + std::to_string(n++);
      ASSERT_EQ(target->CopyCheckedFrom(*source, "x", name, expected, &error, {}),
                CheckedCopy::Done)
          << error.reason;
      EXPECT_EQ(StatOf(t.Path(std::string(folder) + "/" + name)).st_mode & 0777, mode);
    }
  }
  ::chmod(t.Path("src/x").c_str(), 0644);
  if (!acl) GTEST_SKIP() << "this file system has no ACLs; only the plain folder was tried";
}

// Whatever the usual way tells apart is left to it, with nothing written.
TEST(CopyCheckedFrom, LeavesEverySourceNotAsExpectedToTheUsualWay) {
  test::TempTree t({{"src/a", "new!"}, {"dst/a", "old"}, {"elsewhere", "secret"}});
  ASSERT_EQ(::symlink(t.Path("elsewhere").c_str(), t.Path("src/link").c_str()), 0);
  ASSERT_EQ(::mkfifo(t.Path("src/fifo").c_str(), 0600), 0);
  struct Case {
    const char* from;
    int64_t size;
    bool same_time;
  };
  const Case cases[] = {
      {"src/a", 3, true},        // another size
      {"src/a", 4, false},       // another time: only a CRC can tell a touch from a change
      {"src/missing", 4, true},  // gone
      {"src/link", 6, true},     // a link took its place
      {"src/fifo", 0, true},     // something else took its place
      {"src", 4096, true},       // a folder
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(CheckedCopyOf(t, c.from, "dst/a", c.size, c.same_time, &why), CheckedCopy::NotTried)
        << c.from;
  }
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a", "old"}}));
}

TEST(CopyCheckedFrom, NeverReplacesAFolderAndLeavesNoTemporary) {
  test::TempTree t({{"src/a", "new!"}, {"dst/a/inside", "x"}});
  for (const bool hooked : {false, true}) {
    int calls = 0;
    const ReplaceHook hook = [&calls](FsError*) { return ++calls > 0; };
    std::string why;
    EXPECT_EQ(CheckedCopyOf(t, "src/a", "dst/a", 4, true, &why, hooked ? hook : ReplaceHook()),
              CheckedCopy::Failed);
    EXPECT_EQ(why, "a folder stands where the file must go");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a/inside", "x"}}));
  }
}

// With a hook, an existing target is moved away by it once the new file is complete, and only
// then does the new file take the name; a hook that fails keeps the old file.
TEST(CopyCheckedFrom, AnExistingTargetGoesThroughTheHook) {
  test::TempTree t({{"src/a", "new!"}, {"dst/a", "old"}});
  t.MakeFolder("away");
  std::string why;
  const ReplaceHook refuse = [](FsError* error) {
    error->reason = "no room in the trash";
    return false;
  };
  EXPECT_EQ(CheckedCopyOf(t, "src/a", "dst/a", 4, true, &why, refuse), CheckedCopy::Failed);
  EXPECT_EQ(why, "no room in the trash");
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a", "old"}}));
  const std::string from = t.Path("dst/a");
  const std::string to = t.Path("away/a");
  const ReplaceHook move_away = [&](FsError*) { return ::rename(from.c_str(), to.c_str()) == 0; };
  EXPECT_EQ(CheckedCopyOf(t, "src/a", "dst/a", 4, true, &why, move_away), CheckedCopy::Done) << why;
  EXPECT_EQ(test::ListTree(t.Path("dst")), (Tree{{"a", "new!"}}));
  EXPECT_EQ(test::ListTree(t.Path("away")), (Tree{{"a", "old"}}));
}

// A copy given a stop token looks at it between blocks, both ways: a stop ends a copy of several
// blocks under way, leaving the old target and no temporary, and says it was the stop; a copy of
// one block, or one whose token was not set, is made.
TEST(CopyFileFrom, AStopEndsACopyUnderWayBetweenBlocks) {
  const std::string big(static_cast<size_t>(kCopyBlockSize + kCopyBlockSize / 2), 'b');
  test::TempTree t({{"src/big", big}, {"src/small", "s"}});
  StopToken requested;
  requested.Request();
  const StopToken never;
  struct Case {
    const char* name;
    bool checked;  // CopyCheckedFrom, else CopyFileFrom
    const char* from;
    const StopToken* stop;
    bool stopped;
  } cases[] = {
      {"usual, several blocks, stop", false, "big", &requested, true},
      {"checked, several blocks, stop", true, "big", &requested, true},
      {"usual, one block, stop", false, "small", &requested, false},
      {"checked, one block, stop", true, "small", &requested, false},
      {"usual, several blocks, no stop", false, "big", &never, false},
      {"checked, several blocks, no stop", true, "big", &never, false},
      {"usual, several blocks, no token", false, "big", nullptr, false},
  };
  auto root = RealFileSystem().OpenFolderRoot(t.root());
  ASSERT_TRUE(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Write("dst/big", "old");
    t.Write("dst/small", "old");
    const std::string from = std::string("src/") + c.from;
    const std::string to = std::string("dst/") + c.from;
    int hook_calls = 0;
    const ReplaceHook hook = [&](FsError*) {
      ++hook_calls;
      return ::unlink(t.Path(to).c_str()) == 0;
    };
    FsError error;
    bool done = false;
    if (c.checked) {
      CopyExpectation expected;
      expected.size = static_cast<int64_t>(t.Read(from).size());
      const CheckedCopy outcome =
          root->CopyCheckedFrom(*root, from, to, expected, &error, hook, c.stop);
      EXPECT_NE(outcome, CheckedCopy::NotTried);
      done = outcome == CheckedCopy::Done;
    } else {
      done = root->CopyFileFrom(*root, from, to, &error, hook, c.stop);
    }
    EXPECT_EQ(done, !c.stopped) << error.reason;
    EXPECT_EQ(error.stopped, c.stopped);
    Tree expected = {{"big", "old"}, {"small", "old"}};
    if (done) expected[c.from] = t.Read(from);
    EXPECT_EQ(test::ListTree(t.Path("dst")), expected);
    // The old target is set aside only for a copy that is complete.
    EXPECT_EQ(hook_calls, done ? 1 : 0);
  }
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

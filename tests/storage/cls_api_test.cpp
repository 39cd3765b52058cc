/*
 * Checks clsApi's whole-file read and its save, each test inside a TempTree folder, against the
 * real file system or a fault-injecting one. Reads must return every byte as stored and give empty
 * text for anything that cannot be read. Saves must leave only the target behind, clear stale
 * temporaries named like .p.wfp.bwtmp-pid-n, and keep mode, owner and symbolic links. On failure a
 * save must report a reason through the optional string and leave the old file untouched, and the
 * busy hook must see true then false around every save.
 */
#include "storage/cls_api.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/file_permissions.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using Files = std::map<std::string, std::string>;

using test::TempTree;

// Lists one folder's entry names without recursing; the directory iterator promises no order, so
// callers sort before comparing lists of more than one name.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

TEST(ApiReadFile, UnreadableOrEmptyReadsAsEmptyText) {
  TempTree tree(Files{{"empty.wfp", ""}});
  tree.MakeFolder("folder");
  clsApi api(RealFileSystem());
  // An empty file, a missing file, a folder and an empty path all read as empty text, so a caller
  // cannot tell a failed read from an empty file.
  EXPECT_EQ(api.ApiReadFile(tree.Path("empty.wfp")), "");
  EXPECT_EQ(api.ApiReadFile(tree.Path("missing.wfp")), "");
  EXPECT_EQ(api.ApiReadFile(tree.Path("folder")), "");
  EXPECT_EQ(api.ApiReadFile(""), "");
}

TEST(ApiReadFile, ReturnsEveryByteUnchanged) {
  // The NUL is appended as its own string because a char literal joined with + would end at it;
  // the long run of x makes the file too big for one small read to return whole.
  const std::string bytes = std::string("<A>\r\n\xC3\xA9\xFF\r\n", 9) + std::string(1, '\0') +
                            "tail\n" + std::string(70000, 'x');
  TempTree tree(Files{{"a.wfp", bytes}});
  EXPECT_EQ(clsApi(RealFileSystem()).ApiReadFile(tree.Path("a.wfp")), bytes);
}

TEST(ApiSaveFile, CreatesAndReplacesLeavingNoTemporaryFile) {
  TempTree tree(Files{{"p.wfp", "old contents that are longer"}});
  clsApi api(RealFileSystem());
  // The old contents are longer than the new, so a save that wrote over them in place without
  // truncating would leave a tail behind.
  ASSERT_TRUE(api.apiSaveFile(tree.Path("p.wfp"), "new\r\n"));
  ASSERT_TRUE(api.apiSaveFile(tree.Path("fresh.wfp"), ""));
  EXPECT_EQ(tree.Read("p.wfp"), "new\r\n");
  EXPECT_TRUE(std::filesystem::exists(tree.Path("fresh.wfp")));
  EXPECT_EQ(std::filesystem::file_size(tree.Path("fresh.wfp")), 0u);
  auto names = FolderNames(tree.root());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"fresh.wfp", "p.wfp"}));
}

// A save killed half-way leaves its temporary; the next save beside it clears what is stale and
// leaves what may still be written (a running process's, a recent one).
TEST(ApiSaveFile, ClearsStaleTemporariesAKilledSaveLeft) {
  const std::string stale = ".p.wfp.bwtmp-4194999-0";    // no such process
  const std::string recent = ".p.wfp.bwtmp-4194999-1";   // no such process, written just now
  const std::string running = ".p.wfp.bwtmp-1-0";        // init always runs
  const std::string lookalike = ".p.wfp.bwtmp-4194999";  // not of the program's form
  TempTree tree(
      Files{{"p.wfp", "old"}, {stale, "x"}, {recent, "x"}, {running, "x"}, {lookalike, "x"}});
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& name : {stale, running, lookalike}) {
    std::filesystem::last_write_time(tree.Path(name), old);
  }
  ASSERT_TRUE(clsApi(RealFileSystem()).apiSaveFile(tree.Path("p.wfp"), "new"));
  std::vector<std::string> names = FolderNames(tree.root());
  std::sort(names.begin(), names.end());
  // Only the stale temporary may go. Sorted, names beginning with a dot come before p.wfp, and the
  // lookalike sorts before recent because it is a prefix of it.
  EXPECT_EQ(names, (std::vector<std::string>{running, lookalike, recent, "p.wfp"}));
}

// A save replaces the contents only: the file keeps its mode and owner, and a link to it stays a
// link, with the file it leads to changed.
TEST(ApiSaveFile, KeepsModeOwnerAndLinks) {
  TempTree tree(Files{{"private.wfp", "old"}, {"real/p.wfp", "old"}});
  ASSERT_EQ(::chmod(tree.Path("private.wfp").c_str(), 0600), 0);
  // Handing the file to another owner needs root, so the owner check runs only then.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(tree.Path("private.wfp").c_str(), 4321, 4321), 0);
  }
  // A relative target is resolved from the link's own folder, so this link leads to real/p.wfp.
  std::filesystem::create_symlink("real/p.wfp", tree.Path("link.wfp"));
  // This link leads to a file that does not exist yet; saving through it must create that file
  // rather than put a regular file in place of the link.
  std::filesystem::create_symlink(tree.Path("real/new.wfp"), tree.Path("dangling.wfp"));
  clsApi api(RealFileSystem());

  ASSERT_TRUE(api.apiSaveFile(tree.Path("private.wfp"), "new"));
  struct stat st;
  ASSERT_EQ(::stat(tree.Path("private.wfp").c_str(), &st), 0);
  // The 07777 mask keeps the permission, set-id and sticky bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, 4321u);
  }
  EXPECT_EQ(tree.Read("private.wfp"), "new");

  ASSERT_TRUE(api.apiSaveFile(tree.Path("link.wfp"), "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("link.wfp")));
  EXPECT_EQ(tree.Read("real/p.wfp"), "through the link");
  ASSERT_TRUE(api.apiSaveFile(tree.Path("dangling.wfp"), "created"));
  EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("dangling.wfp")));
  EXPECT_EQ(tree.Read("real/new.wfp"), "created");
  auto names = FolderNames(tree.Path("real"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"new.wfp", "p.wfp"})) << "no temporary left";
}

TEST(ApiSaveFile, FolderThatDoesNotExistFails) {
  TempTree tree;
  std::string why;
  EXPECT_FALSE(clsApi(RealFileSystem()).apiSaveFile(tree.Path("no/such/folder/p.wfp"), "x", &why));
  // The reason is the system's message for a missing path, and none of the missing folders may be
  // created along the way.
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(tree.Path("no")));
}

TEST(ApiSaveFile, FailedWriteLeavesTheOldFileIntact) {
  TempTree tree(Files{{"p.wfp", "precious"}});
  test::FaultyFileSystem fs;
  fs.failing_writes.insert(tree.Path("p.wfp"));
  std::string why;
  EXPECT_FALSE(clsApi(fs).apiSaveFile(tree.Path("p.wfp"), "replacement", &why));
  EXPECT_EQ(why, "injected write failure");
  EXPECT_EQ(tree.Read("p.wfp"), "precious");
  // Only p.wfp remains, still holding its old contents, so the failed save leaves nothing of its
  // own behind.
  EXPECT_EQ(FolderNames(tree.root()), (std::vector<std::string>{"p.wfp"}));
}

TEST(ApiSaveFile, UnwritableFolderFailsAndLeavesTheOldFileIntact) {
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process writes into any folder";
  TempTree tree(Files{{"ro/p.wfp", "precious"}});
  // Read and search but no write on the folder: p.wfp stays readable, but no new entry can be made
  // beside it.
  std::filesystem::permissions(
      tree.Path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_FALSE(clsApi(RealFileSystem()).apiSaveFile(tree.Path("ro/p.wfp"), "replacement"));
  EXPECT_EQ(tree.Read("ro/p.wfp"), "precious");
}

TEST(ApiSaveFile, BusyHookIsClearedAfterSuccessAndAfterFailure) {
  TempTree tree;
  // One save that succeeds and one that fails because its folder is missing; SCOPED_TRACE tags any
  // failure with the path.
  for (const std::string& path : {tree.Path("ok.wfp"), tree.Path("missing/p.wfp")}) {
    SCOPED_TRACE(path);
    std::vector<bool> calls;
    clsApi api(RealFileSystem());
    api.SetBusyHook([&calls](bool busy) { calls.push_back(busy); });
    api.apiSaveFile(path, "x");
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  }
}

}  // namespace
}  // namespace bw

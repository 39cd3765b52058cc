#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "platform/change_watcher.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// Waits (at most a few seconds) until the events seen hold every expected one.
bool SeeAll(ChangeWatcher& watcher, std::set<std::string>& seen,
            const std::set<std::string>& expected, ChangeBatch* troubles = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (troubles && troubles->vanished) return false;
    if (std::includes(seen.begin(), seen.end(), expected.begin(), expected.end())) return true;
    const ChangeBatch batch = watcher.Wait(200ms);
    for (const ChangeEvent& e : batch.events) {
      const char* kind = e.kind == ChangeKind::Created   ? "created"
                         : e.kind == ChangeKind::Deleted ? "deleted"
                                                         : "written";
      seen.insert(std::string(kind) + (e.folder ? " folder " : " ") + e.path);
    }
    if (troubles) {
      troubles->vanished |= batch.vanished;
      troubles->overflow |= batch.overflow;
    }
  }
  return std::includes(seen.begin(), seen.end(), expected.begin(), expected.end());
}

// The host's watcher on a real folder: files, a new sub-folder and what appears in it, a
// deletion, and the folder itself going.
TEST(InotifyWatcherTest, ReportsWhatHappensBelowTheFolder) {
  test::TempTree t({{"old.txt", "o"}, {"sub0/x.txt", "x"}});
  auto watcher = MakeHostChangeWatcher();
  ASSERT_FALSE(watcher->Start(t.root(), true));
  EXPECT_EQ(watcher->WatchedFolders(), 2u);
  std::set<std::string> seen;

  t.Write("a.txt", "a");
  t.MakeFolder("sub");
  ASSERT_TRUE(SeeAll(*watcher, seen, {"created a.txt", "written a.txt", "created folder sub"}));
  EXPECT_EQ(watcher->WatchedFolders(), 3u);  // the new folder is watched from then on
  t.Write("sub/b.txt", "b");
  t.Write("sub0/x.txt", "xx");
  std::filesystem::remove(t.Path("old.txt"));
  ASSERT_TRUE(
      SeeAll(*watcher, seen, {"written sub/b.txt", "written sub0/x.txt", "deleted old.txt"}));

  // A link to a folder is reported, never followed into.
  std::filesystem::create_directory_symlink(t.Path("sub"), t.Path("link"));
  ASSERT_TRUE(SeeAll(*watcher, seen, {"created link"}));
  EXPECT_EQ(watcher->WatchedFolders(), 3u);

  ChangeBatch troubles;
  std::filesystem::remove_all(t.root());
  std::filesystem::create_directory(t.root());  // for the fixture to remove again
  seen.clear();
  SeeAll(*watcher, seen, {"never"}, &troubles);
  EXPECT_TRUE(troubles.vanished);
}

// Wake ends a wait without end at once, from another thread.
TEST(InotifyWatcherTest, WakeEndsAWait) {
  test::TempTree t;
  auto watcher = MakeHostChangeWatcher();
  ASSERT_FALSE(watcher->Start(t.root(), false));
  std::thread waker([&] { watcher->Wake(); });
  const ChangeBatch batch = watcher->Wait(-1ms);
  waker.join();
  EXPECT_TRUE(batch.woken);
}

}  // namespace
}  // namespace bw

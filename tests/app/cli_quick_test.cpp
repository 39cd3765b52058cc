// The command line's quick re-check: `new --quick` stores it, `show` prints it, `check --quick`
// and `sync --quick` use it for one run and say how many files they trusted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::RunCli;

// Gives the files a time well before any check, so their fingerprints may be trusted.
void MakeOld(const test::TempTree& t, const std::vector<std::string>& files) {
  const auto old = std::chrono::system_clock::now() - std::chrono::seconds(100);
  const int64_t ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(old.time_since_epoch()).count();
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  for (const auto& f : files) {
    ASSERT_EQ(::utimensat(AT_FDCWD, t.Path(f).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << f;
  }
}

class CliQuick : public ::testing::Test {
 protected:
  test::TempTree t{{{"data/a.txt", "aaa"}, {"data/sub/b.txt", "bb"}, {"mirror/.keep", ""}}};
  std::string project = t.Path("p.wfp");
  std::string settings = t.Path("setting.ini");

  void SetUp() override { MakeOld(t, {"data/a.txt", "data/sub/b.txt"}); }
  void New(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"new",         project,        "--folder", t.Path("data"),
                                     "--all-files", "--subfolders", "--target", t.Path("mirror"),
                                     "--sync-new",  "--sync-all"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(RunCli(args).exit_code, 0);
  }
  test::CliResult Run(const std::string& command, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--settings", settings, command, project};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
};

TEST_F(CliQuick, NewStoresItAndShowPrintsIt) {
  New();
  EXPECT_NE(Run("show").out.find("Quick check:    no\n"), std::string::npos);
  EXPECT_EQ(t.Read("p.wfp").find("QUICK"), std::string::npos);
  New({"--force", "--quick"});
  EXPECT_NE(Run("show").out.find("Quick check:    yes\n"), std::string::npos);
  EXPECT_NE(t.Read("p.wfp").find("<QUICK>1</QUICK>\r\n"), std::string::npos);
}

TEST_F(CliQuick, CheckQuickTrustsWhatTheAcceptedRunRecorded) {
  New();
  auto first = Run("check", {"--quick", "--accept"});
  EXPECT_EQ(first.exit_code, 1) << first.err;
  EXPECT_NE(first.out.find("summary: 0|0|2|0|0, trusted: 0\n"), std::string::npos) << first.out;

  auto quick = Run("check", {"--quick"});
  EXPECT_EQ(quick.exit_code, 0) << quick.err;
  EXPECT_NE(quick.out.find("summary: 2|0|0|0|0, trusted: 2\n"), std::string::npos) << quick.out;
  auto json = nlohmann::json::parse(Run("check", {"--quick", "--json"}).out);
  EXPECT_EQ(json["trusted"], 2);
  EXPECT_EQ(json["summary"]["unchanged"], 2);

  // Without --quick (and without QUICK in the project) every file is read: the summary line is
  // the one it always was.
  auto plain = Run("check");
  EXPECT_NE(plain.out.find("summary: 2|0|0|0|0\n"), std::string::npos) << plain.out;
  EXPECT_EQ(nlohmann::json::parse(Run("check", {"--json"}).out)["trusted"], 0);

  // A grown file is read and reported, the other one is still trusted.
  t.Write("data/a.txt", "aaaa");
  MakeOld(t, {"data/a.txt"});
  auto changed = Run("check", {"--quick"});
  EXPECT_EQ(changed.exit_code, 1);
  EXPECT_NE(changed.out.find("summary: 1|1|0|0|0, trusted: 1\n"), std::string::npos) << changed.out;
}

TEST_F(CliQuick, AStoredQuickProjectChecksQuicklyAndSyncTakesTheFlag) {
  New({"--quick"});
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  auto stored = Run("check");
  EXPECT_NE(stored.out.find("summary: 2|0|0|0|0, trusted: 2\n"), std::string::npos) << stored.out;

  auto sync = Run("sync", {"--quick", "--yes"});
  EXPECT_EQ(sync.exit_code, 0) << sync.err;
  EXPECT_EQ(t.Read("mirror/sub/b.txt"), "bb");
}

}  // namespace
}  // namespace bw

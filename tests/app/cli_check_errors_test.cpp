// What the command line does with files and folders a check cannot read: in process, with the
// faults injected by the test file system, so it runs the same as root and as any other user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "support/faulty_file_system.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"
#include "sync/sync_plan.h"

namespace bw {
namespace {

using test::RunCli;
using Tree = std::map<std::string, std::string>;

// A project over "data" (all files, sub-folders, copy new and delete into "mirror"), synchronised
// and accepted once; then "gone" is deleted and "new" added, and the check cannot read the folder
// "locked" nor the file "secret".
class CliCheckErrors : public ::testing::Test {
 protected:
  test::TempTree t{
      {{"data/a", "1"}, {"data/gone", "2"}, {"data/locked/b", "3"}, {"data/secret", "4"}}};
  std::string project = t.Path("p.wfp");
  std::string settings = t.Path("setting.ini");
  test::FaultyFileSystem fs;
  std::ostringstream out, err;

  void SetUp() override {
    ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--subfolders",
                      "--target", t.Path("mirror"), "--sync-new", "--sync-delete"})
                  .exit_code,
              0);
    ASSERT_EQ(RunCli({"--settings", settings, "sync", project}).exit_code, 0);
    ASSERT_EQ(RunCli({"--settings", settings, "check", project, "--accept"}).exit_code, 1);
    ::unlink(t.Path("data/gone").c_str());
    t.Write("data/new", "5");
    t.Write("data/secret", "changed, but unread");
    fs.unlistable_folders.insert(t.Path("data/locked"));
    fs.unreadable.insert(t.Path("data/secret"));
  }

  // Runs a subcommand in process on the test file system; returns the exit status.
  int Run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    cli::CliContext ctx;
    ctx.settings_file = settings;
    ctx.out = &out;
    ctx.err = &err;
    ctx.fs = &fs;
    CLI::App app;
    app.require_subcommand(1);
    cli::AddCheckCommand(app, ctx);
    cli::AddSyncCommand(app, ctx);
    args.insert(args.begin() + 1, project);
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    app.parse(args);
    return static_cast<int>(ctx.exit_code);
  }
  std::string ErrorLines() const {
    return "brindlewick-cli: error: " + t.Path("data/locked") +
           ": Permission denied\nbrindlewick-cli: error: " + t.Path("data/secret") +
           ": Permission denied\n";
  }
};

TEST_F(CliCheckErrors, CheckNamesThemKeepsTheirStateAndExitsWithOne) {
  EXPECT_EQ(Run({"check"}), 1);
  EXPECT_NE(err.str().find(ErrorLines()), std::string::npos) << err.str();
  // a, locked/b and secret unchanged, new new, gone deleted.
  EXPECT_NE(out.str().find("summary: 3|0|1|1|0, errors: 2\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("unchanged\t" + t.Path("data/locked/b") + "\n"), std::string::npos);

  EXPECT_EQ(Run({"check", "--json"}), 1);
  auto j = nlohmann::json::parse(out.str());
  EXPECT_TRUE(j["completed"].get<bool>());
  EXPECT_EQ(j["errors"], (nlohmann::json::array({
                             {{"path", t.Path("data/locked")}, {"reason", "Permission denied"}},
                             {{"path", t.Path("data/secret")}, {"reason", "Permission denied"}},
                         })));

  // Accepting keeps what could not be read as it was.
  EXPECT_EQ(Run({"check", "--accept"}), 1);
  const std::string saved = t.Read("p.wfp");
  EXPECT_NE(saved.find(t.Path("data/locked/b") + "|1|"), std::string::npos);
  EXPECT_NE(saved.find(t.Path("data/secret") + "|1|"), std::string::npos);
  EXPECT_EQ(saved.find(t.Path("data/gone") + "|"), std::string::npos);
}

TEST_F(CliCheckErrors, SyncDeletesNothingAfterItAndExitsWithOne) {
  EXPECT_EQ(Run({"sync", "--dry-run"}), 1);
  EXPECT_NE(out.str().find("skipped\tdelete\t" + t.Path("data/gone") + "\t" +
                           t.Path("mirror/gone") + "\tnot deleted: " + kIncompleteCheckCause),
            std::string::npos)
      << out.str();

  EXPECT_EQ(Run({"sync"}), 1);
  EXPECT_NE(err.str().find(ErrorLines()), std::string::npos) << err.str();
  EXPECT_NE(err.str().find(std::string("Nothing will be deleted in the target folder: ") +
                           kIncompleteCheckCause),
            std::string::npos)
      << err.str();
  EXPECT_EQ(test::ListTree(t.Path("mirror")),
            (Tree{{"a", "1"}, {"gone", "2"}, {"locked/b", "3"}, {"secret", "4"}, {"new", "5"}}));
}

TEST_F(CliCheckErrors, AWatchedFolderThatCannotBeReadStopsTheRunWithTwo) {
  fs.unlistable_folders.insert(t.Path("data"));
  for (const char* command : {"check", "sync"}) {
    EXPECT_EQ(Run({command}), 2) << command;
    EXPECT_NE(err.str().find("error: The folder " + t.Path("data") +
                             " could not be read (Permission denied)."),
              std::string::npos)
        << err.str();
  }
  EXPECT_EQ(test::ListTree(t.Path("mirror")),
            (Tree{{"a", "1"}, {"gone", "2"}, {"locked/b", "3"}, {"secret", "4"}}));
}

}  // namespace
}  // namespace bw

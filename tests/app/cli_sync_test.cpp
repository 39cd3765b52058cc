/*
 * Runs the built command line end to end on temporary folders to pin down how sync behaves: what
 * it copies, moves and deletes in the target, what it prints as tab-separated text or JSON, and
 * which exit status it gives. A test builds a project with Make, usually syncs and accepts a check
 * to set a baseline, then changes the watched folder, calls Run and compares the output with
 * Mirror's listing. Exit 0 goes with every action done, 1 with actions skipped or failed, and 2
 * with a run refused before any action.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_permissions.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"
#include "support/tree_listing.h"

namespace bw {
namespace {

using test::RunCli;
using Tree = std::map<std::string, std::string>;

// A project watching "data" (all files, sub-folders) with "mirror" as its target.
class CliSync : public ::testing::Test {
 protected:
  test::TempTree t;
  std::string project = t.Path("p.wfp");
  std::string settings = t.Path("setting.ini");

  // Writes each file under data/, then makes data/ itself so that an empty map still gives a
  // watched folder. An empty target_rel leaves out --target. Rules are appended last, so a test
  // can pass --force to replace an existing p.wfp.
  void Make(const Tree& data, std::vector<std::string> rules,
            const std::string& target_rel = "mirror") {
    for (const auto& [rel, text] : data) t.Write("data/" + rel, text);
    t.MakeFolder("data");
    std::vector<std::string> args = {"new",          project,       "--folder",
                                     t.Path("data"), "--all-files", "--subfolders"};
    if (!target_rel.empty()) {
      args.push_back("--target");
      args.push_back(t.Path(target_rel));
    }
    args.insert(args.end(), rules.begin(), rules.end());
    auto r = RunCli(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  test::CliResult Run(const std::string& command, std::vector<std::string> extra = {}) {
    // The global --settings must come before the command; the project comes right after the
    // command, and any extra options follow it.
    std::vector<std::string> args = {"--settings", settings, command, project};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  // Maps each path relative to mirror/ to that file's contents, so a whole target can be compared
  // with one EXPECT_EQ.
  Tree Mirror() const { return test::ListTree(t.Path("mirror")); }
  std::string D(const std::string& rel) const { return t.Path("data/" + rel); }
  std::string M(const std::string& rel) const { return t.Path("mirror/" + rel); }
};

// Splits on '\n' without keeping the breaks; a final newline adds no empty element, and a last
// line without one is still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(CliSync, CopiesNewFilesAndDoesNotSaveTheProject) {
  Make({{"a.txt", "a"}, {"sub/b.txt", "bb"}}, {"--sync-new"});
  const std::string project_before = t.Read("p.wfp");
  auto r = Run("sync");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = Lines(r.out);
  // Two copy lines and the summary: the run prints one line per action and then the counts.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(r.out.find("copied\t" + D("a.txt") + "\t" + M("a.txt") + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("copied\t" + D("sub/b.txt") + "\t" + M("sub/b.txt") + "\n"),
            std::string::npos);
  EXPECT_EQ(lines.back(), "copied 2, moved 0, deleted 0, up-to-date 0, skipped 0, failed 0");
  EXPECT_EQ(Mirror(), (Tree{{"a.txt", "a"}, {"sub/b.txt", "bb"}}));
  // A sync with nothing left to retry does not rewrite the project file.
  EXPECT_EQ(t.Read("p.wfp"), project_before);
}

TEST_F(CliSync, DryRunPrintsThePlanTouchesNothingAndMatchesTheRun) {
  Make({{"keep", "k"}, {"edit", "e"}, {"gone", "g"}},
       {"--sync-new", "--sync-modified", "--sync-delete"});
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  // Fills the target by hand to match the accepted state, so the only differences are the edit,
  // the new file and the deletion made below.
  t.Write("mirror/keep", "k");
  t.Write("mirror/edit", "e");
  t.Write("mirror/gone", "g");
  t.Write("data/edit", "e2");
  t.Write("data/new", "n");
  ::unlink(D("gone").c_str());

  auto dry = Run("sync", {"--dry-run"});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(Mirror(), (Tree{{"keep", "k"}, {"edit", "e"}, {"gone", "g"}}));
  // No summary follows the planned lines, and their order is not fixed, so they are sorted before
  // comparing. The unchanged "keep" gets no line at all.
  std::vector<std::string> planned = Lines(dry.out);
  std::sort(planned.begin(), planned.end());
  EXPECT_EQ(planned, (std::vector<std::string>{"copy\t" + D("edit") + "\t" + M("edit"),
                                               "copy\t" + D("new") + "\t" + M("new"),
                                               "delete\t" + D("gone") + "\t" + M("gone")}));

  auto real = Run("sync");
  ASSERT_EQ(real.exit_code, 0) << real.err;
  std::vector<std::string> done = Lines(real.out);
  EXPECT_EQ(done.back(), "copied 2, moved 0, deleted 1, up-to-date 0, skipped 0, failed 0");
  // The summary is checked and then removed so that only the action lines are sorted. A deletion
  // line names only the target.
  done.pop_back();
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::string>{"copied\t" + D("edit") + "\t" + M("edit"),
                                            "copied\t" + D("new") + "\t" + M("new"),
                                            "deleted\t" + M("gone")}));
  EXPECT_EQ(Mirror(), (Tree{{"keep", "k"}, {"edit", "e2"}, {"new", "n"}}));
}

TEST_F(CliSync, EmptyWatchedFolderDeletesNothingUnlessAllowed) {
  Make({{"a", "1"}, {"b", "2"}}, {"--sync-new", "--sync-delete"});
  ASSERT_EQ(Run("sync").exit_code, 0);
  // After the first sync, the accept makes a and b the baseline, so removing both leaves an empty
  // watched folder whose deletions would empty the target.
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  ::unlink(D("a").c_str());
  ::unlink(D("b").c_str());

  auto refused = Run("sync");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("Nothing will be deleted"), std::string::npos) << refused.err;
  // Each refused deletion is still listed as skipped, with a reason after its two paths.
  EXPECT_NE(refused.out.find("skipped\tdelete\t" + D("a") + "\t" + M("a") + "\tnot deleted: "),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"b", "2"}}));

  auto dry = Run("sync", {"--dry-run"});
  // A dry run reports the same refusal and the same exit status.
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_NE(dry.out.find("skipped\tdelete\t" + D("a")), std::string::npos);

  auto allowed = Run("sync", {"--allow-empty-source"});
  EXPECT_EQ(allowed.exit_code, 0) << allowed.err;
  EXPECT_EQ(Mirror(), Tree());
}

TEST_F(CliSync, QuestionsAreNoWithoutATerminalAndYesWithYes) {
  Make({{"a", "new"}}, {"--sync-new", "--ask"});
  t.Write("mirror/a", "old");
  // Asked only before a newer target is overwritten.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, M("a").c_str(), later, 0), 0);
  auto no = Run("sync");
  // Without a terminal the question is answered no, so the copy is skipped and the run exits with
  // 1.
  EXPECT_EQ(no.exit_code, 1);
  EXPECT_NE(no.err.find("Are you sure you want to overwrite " + M("a") + "?"), std::string::npos);
  EXPECT_NE(no.out.find("skipped\tcopy\t" + D("a") + "\t" + M("a") + "\t"), std::string::npos);
  EXPECT_EQ(t.Read("mirror/a"), "old");

  auto yes = Run("sync", {"--yes"});
  EXPECT_EQ(yes.exit_code, 0) << yes.err;
  EXPECT_EQ(t.Read("mirror/a"), "new");
}

TEST_F(CliSync, JsonHasTheActionsAndCounts) {
  Make({{"a", "1"}, {"b", "2"}}, {"--sync-new"});
  // A folder inside mirror/b turns the copy of b into a failure, while a still copies.
  t.MakeFolder("mirror/b/in-the-way");
  auto r = Run("sync", {"--json"});
  EXPECT_EQ(r.exit_code, 1);  // one copy failed
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["counts"]["copied"], 1);
  EXPECT_EQ(j["counts"]["moved"], 0);
  EXPECT_EQ(j["counts"]["failed"], 1);
  // Even with a failed action, the run counts as completed.
  EXPECT_TRUE(j["completed"].get<bool>());
  ASSERT_EQ(j["actions"].size(), 2u);
  for (const auto& a : j["actions"]) {
    EXPECT_EQ(a["action"], "copy");
    if (a["source"] == D("b")) {
      EXPECT_EQ(a["outcome"], "failed");
      EXPECT_EQ(a["target"], M("b"));
      EXPECT_NE(a["reason"], "");
    }
  }
  auto dry = Run("sync", {"--json", "--dry-run"});
  auto plan = nlohmann::json::parse(dry.out);
  EXPECT_TRUE(plan["dry_run"].get<bool>());
  // The plan lists both copies even though one of them fails when it runs.
  EXPECT_EQ(plan["actions"].size(), 2u);
}

// The project keeps old files in the versions folder; one run may choose otherwise.
TEST_F(CliSync, DeletionOverridesTheProjectForOneRun) {
  // Each case is one --deletion override and what it should leave behind.
  struct Case {
    std::vector<std::string> option;
    std::string reason_starts;  // the deletion's reason
    bool versions_folder;       // the old file kept in the target's versions folder
  };
  const std::vector<Case> cases = {
      {{}, "moved to the versions folder: ", true},
      {{"--deletion", "trash"}, "moved to the trash: ", false},
      {{"--deletion", "permanent"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason_starts);
    // --force lets this Make replace the project from the previous iteration. The project itself
    // always says versions.
    Make({{"a", "1"}}, {"--sync-new", "--sync-delete", "--deletion", "versions", "--force"});
    ASSERT_EQ(Run("sync").exit_code, 0);
    ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
    // Keeps the watched folder from becoming empty, which would refuse the deletion.
    t.Write("data/b", "2");  // the watched folder is not empty
    ::unlink(D("a").c_str());
    std::vector<std::string> extra = {"--json"};
    extra.insert(extra.end(), c.option.begin(), c.option.end());
    auto r = Run("sync", extra);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    bool seen = false;
    for (const auto& a : j["actions"]) {
      if (a["target"] != M("a")) continue;
      seen = true;
      EXPECT_EQ(a["outcome"], "deleted");
      const std::string reason = a["reason"];
      EXPECT_EQ(reason.substr(0, c.reason_starts.size()), c.reason_starts);
      // A permanent deletion gives no reason at all, not just an empty prefix.
      if (c.reason_starts.empty()) {
        EXPECT_EQ(reason, "");
      }
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(std::filesystem::exists(M("a")));
    EXPECT_EQ(std::filesystem::exists(M(".brindlewick-versions")), c.versions_folder);
    // The project itself still says versions.
    EXPECT_NE(Run("show").out.find("Deletion:       versions"), std::string::npos);
    // Removes both folders so the next case starts from nothing.
    std::filesystem::remove_all(t.Path("mirror"));
    std::filesystem::remove_all(t.Path("data"));
  }
  auto bad = Run("sync", {"--deletion", "shred"});
  // An unknown --deletion value is a usage error, exit 2, and the message names the option.
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--deletion"), std::string::npos) << bad.err;
}

TEST_F(CliSync, ErrorsBeforeAnyActionExitWithTwo) {
  // An empty target_rel creates a project with no --target.
  Make({{"a", "1"}}, {"--sync-new"}, "");
  auto no_target = Run("sync");
  EXPECT_EQ(no_target.exit_code, 2);
  EXPECT_NE(no_target.err.find("no target folder"), std::string::npos);

  // --force is needed because p.wfp now exists. The target lies inside the watched folder.
  Make({{"a", "1"}}, {"--sync-new", "--force"}, "data/mirror");
  auto nested = Run("sync");
  EXPECT_EQ(nested.exit_code, 2);
  EXPECT_NE(nested.err.find("one lies inside the other"), std::string::npos) << nested.err;
  // Nothing was created under data, which shows the refusal came before any action.
  EXPECT_EQ(test::ListTree(t.Path("data")), (Tree{{"a", "1"}}));
  EXPECT_EQ(Run("sync", {"--dry-run"}).exit_code, 2);

  // A target folder that cannot be made is one error, not a failure per file.
  t.Write("blocker", "a file");
  Make({{"a", "1"}}, {"--sync-new", "--force"}, "blocker/mirror");
  auto uncreatable = Run("sync");
  EXPECT_EQ(uncreatable.exit_code, 2);
  EXPECT_EQ(uncreatable.out, "");
  // That failure gives exactly one error line and no output, instead of one failure per file.
  EXPECT_EQ(Lines(uncreatable.err),
            (std::vector<std::string>{"brindlewick-cli: error: Synchronization has been "
                                      "cancelled: the target folder " +
                                      t.Path("blocker/mirror") + " could not be created (" +
                                      t.Path("blocker") + ": not a folder)."}));

  EXPECT_EQ(RunCli({"--settings", settings, "sync", t.Path("missing.wfp")}).exit_code, 2);
  ::rename(t.Path("data").c_str(), t.Path("moved").c_str());
  auto gone = Run("sync");
  EXPECT_EQ(gone.exit_code, 2);
  EXPECT_NE(gone.err.find("The folder to check is not valid."), std::string::npos);
}

// A sub-folder the check cannot read keeps its files in the target, and neither that nor any
// other file is deleted after such a check; what can be copied still is.
TEST_F(CliSync, AFolderTheCheckCannotReadMakesTheSyncDeleteNothing) {
  // Skipped when this process can read a folder even with mode 0.
  if (!test::FilePermissionsAreEnforced()) GTEST_SKIP() << "this process reads any folder";
  Make({{"a", "1"}, {"locked/b", "2"}}, {"--sync-new", "--sync-delete"});
  ASSERT_EQ(Run("sync").exit_code, 0);
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  ASSERT_EQ(::chmod(D("locked").c_str(), 0), 0);
  ::unlink(D("a").c_str());
  t.Write("data/new", "3");
  auto r = Run("sync");
  ::chmod(D("locked").c_str(), 0755);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("brindlewick-cli: error: " + D("locked") + ": Permission denied\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Nothing will be deleted"), std::string::npos) << r.err;
  // a stays because no deletion is done after the read error, locked/b stays because its folder
  // was unreadable, and new is still copied.
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"locked/b", "2"}, {"new", "3"}}));
}

// A name may hold a line break, an escape sequence or bytes that are not UTF-8: text output shows
// it on one line with nothing a terminal would obey, and JSON gives the exact bytes back.
TEST(CliNames, CannotForgeOutputAndComeBackExactly) {
  test::TempTree t;
  // Every name here is also the file's contents.
  const std::string forged = "a\ndeleted\tpasswd";
  const std::string escape = "b\x1b]0;title\x07\x1b[2J";
  const std::string latin = "caf\xe9";
  for (const auto& name : {forged, escape, latin}) t.Write("data/" + name, name);
  const std::string project = t.Path("p.wfp");
  const std::string settings = t.Path("setting.ini");
  // Without --subfolders, only the three files directly in data are watched.
  ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--target",
                    t.Path("mirror"), "--sync-new"})
                .exit_code,
            0);
  for (const char* command : {"check", "sync"}) {
    SCOPED_TRACE(command);
    auto text = RunCli({"--settings", settings, command, project});
    const auto lines = Lines(text.out);
    EXPECT_EQ(lines.size(), 4u) << text.out;  // three files and the summary
    for (char c : text.out) {
      // Allows only newline, tab and bytes from 0x20 up; bytes from 0x80 up pass as unsigned, so
      // UTF-8 text is allowed.
      EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << text.out;
    }
    EXPECT_NE(text.out.find("a\\ndeleted\\tpasswd"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("caf\\xE9"), std::string::npos) << text.out;

    auto json = RunCli({"--settings", settings, command, project, "--json"});
    const auto doc = nlohmann::json::parse(json.out);
    std::vector<std::string> exact;
    // Check output lists "files" keyed by "path", and sync output lists "actions" keyed by
    // "source".
    const auto& items = std::string(command) == "check" ? doc["files"] : doc["actions"];
    const std::string key = std::string(command) == "check" ? "path" : "source";
    for (const auto& item : items) {
      const std::string path = item[key];
      // Without a "_bytes" twin, the text value is taken as the exact name.
      if (!item.contains(key + "_bytes")) {
        exact.push_back(path);
        continue;
      }
      std::string bytes, encoded = item[key + "_bytes"];
      // Each '%' is followed by two hex digits standing for one byte; any other character stands
      // for itself.
      for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
          bytes += encoded[i];
        } else {
          bytes += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
          i += 2;
        }
      }
      exact.push_back(bytes);
    }
    // Both sides are sorted because neither command fixes the order of files.
    std::sort(exact.begin(), exact.end());
    std::vector<std::string> expected = {t.Path("data/" + forged), t.Path("data/" + escape),
                                         t.Path("data/" + latin)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(exact, expected);
  }
}

// Without a terminal a run that would delete most of the target deletes nothing and says why;
// a limit that covers it, or --allow-mass-delete, lets it go ahead.
TEST_F(CliSync, MassDeletionNeedsToBeAllowed) {
  Tree files;
  // Files f0 to f11, twelve in all.
  for (int i = 0; i < 12; ++i) files["f" + std::to_string(i)] = "x";
  Make(files, {"--sync-new", "--sync-delete"});
  ASSERT_EQ(Run("sync").exit_code, 0);
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  // Removes f0 to f10, so eleven of the twelve target files would be deleted.
  for (int i = 0; i < 11; ++i) ::unlink(D("f" + std::to_string(i)).c_str());

  auto refused = Run("sync");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("would delete 11 of the 12 files"), std::string::npos) << refused.err;
  EXPECT_EQ(Mirror().size(), 12u);
  auto below = Run("sync", {"--max-delete", "10"});
  // A limit of 10 is under the 11 planned deletions, so the run is still refused.
  EXPECT_EQ(below.exit_code, 1);
  EXPECT_EQ(Mirror().size(), 12u);
  // The dry run goes ahead once allowed, but changes nothing.
  auto dry = Run("sync", {"--dry-run", "--allow-mass-delete"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(Mirror().size(), 12u);

  // A limit of 11 covers the 11 deletions exactly, and only f11 remains.
  auto allowed = Run("sync", {"--max-delete", "11"});
  EXPECT_EQ(allowed.exit_code, 0) << allowed.err;
  EXPECT_EQ(Mirror(), (Tree{{"f11", "x"}}));
  EXPECT_NE(Run("sync", {"--max-delete", "-1"}).exit_code, 0);  // not a count
}

// A renamed file is renamed in the target: planned as a move, reported as moved.
TEST_F(CliSync, RenamedFilesMoveInTheTarget) {
  // b.txt stays unchanged, so the plan has only the move.
  Make({{"a.txt", "some contents"}, {"b.txt", "b"}}, {"--sync-new", "--sync-delete"});
  ASSERT_EQ(Run("sync").exit_code, 0);
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  t.MakeFolder("data/sub");
  ASSERT_EQ(::rename(D("a.txt").c_str(), D("sub/renamed.txt").c_str()), 0);

  auto dry = Run("sync", {"--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  // A planned move lists the source, the new target, and then the old target it is moved from.
  EXPECT_EQ(dry.out, "move\t" + D("sub/renamed.txt") + "\t" + M("sub/renamed.txt") + "\t" +
                         M("a.txt") + "\n");
  auto json = Run("sync", {"--dry-run", "--json"});
  const auto planned = nlohmann::json::parse(json.out);
  ASSERT_EQ(planned["actions"].size(), 1u);
  EXPECT_EQ(planned["actions"][0]["action"], "move");
  EXPECT_EQ(planned["actions"][0]["moved_from"], M("a.txt"));

  auto r = Run("sync");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The result lists the old target first and then the new one, an order that differs from the
  // plan.
  EXPECT_NE(r.out.find("moved\t" + M("a.txt") + "\t" + M("sub/renamed.txt") + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Mirror(), (Tree{{"b.txt", "b"}, {"sub/renamed.txt", "some contents"}}));
}

// A copy that failed is kept in the project file and made by a later run, even after the check
// was accepted; nothing else of the file changes.
TEST_F(CliSync, FailedCopiesAreKeptAndRetried) {
  Make({{"a", "1"}, {"b", "2"}}, {"--sync-new"});
  // A folder at the copy's target path makes the copy of a fail.
  t.MakeFolder("mirror/a");  // a folder where the copy must go
  auto failed = Run("sync");
  EXPECT_EQ(failed.exit_code, 1);
  // The failed copy is saved in the project as a C_RETRY record naming its source.
  EXPECT_NE(t.Read("p.wfp").find("<C_RETRY>C|%" + D("a") + "|1|"), std::string::npos)
      << t.Read("p.wfp");
  // The record survives an accepted check, so the next sync can still make the copy.
  ASSERT_EQ(Run("check", {"--accept"}).exit_code, 1);
  ASSERT_EQ(::rmdir(M("a").c_str()), 0);

  auto retried = Run("sync");
  EXPECT_EQ(retried.exit_code, 0) << retried.err;
  EXPECT_NE(retried.out.find("copied\t" + D("a")), std::string::npos) << retried.out;
  EXPECT_EQ(Mirror(), (Tree{{"a", "1"}, {"b", "2"}}));
  // Once the copy succeeds, the record is removed from the project.
  EXPECT_EQ(t.Read("p.wfp").find("C_RETRY"), std::string::npos);
}

// A retry that lies outside the folders (a hand-edited list, or a watched folder moved since) is
// skipped as such; it is dropped then, with one message, so that later runs do not report it again.
TEST_F(CliSync, ARetryOutsideTheFoldersIsDroppedWithOneMessage) {
  Make({{"a", "1"}}, {"--sync-new", "--sync-delete"});
  ASSERT_EQ(Run("sync").exit_code, 0);
  std::string text = t.Read("p.wfp");
  const size_t end = text.find("</SYNC>");
  ASSERT_NE(end, std::string::npos);
  // Puts a delete retry for a path outside both folders just before </SYNC>, as hand editing
  // would.
  text.insert(end, "<C_RETRY>D|%" + t.Path("elsewhere/gone") + "|1|A</C_RETRY>\r\n");
  t.Write("p.wfp", text);

  auto dropped = Run("sync");
  // It is reported as skipped, which makes the exit status 1.
  EXPECT_EQ(dropped.exit_code, 1) << dropped.err;
  EXPECT_NE(dropped.out.find("skipped\tdelete\t" + t.Path("elsewhere/gone")), std::string::npos)
      << dropped.out;
  EXPECT_NE(dropped.err.find("no longer retried, as it lies outside the folders: delete " +
                             t.Path("elsewhere/gone") + "\n"),
            std::string::npos)
      << dropped.err;
  // The record is dropped in the same run, so the later run below is clean and gives no message.
  EXPECT_EQ(t.Read("p.wfp").find("C_RETRY"), std::string::npos);
  auto later = Run("sync");
  EXPECT_EQ(later.exit_code, 0) << later.out << later.err;
  EXPECT_EQ(later.err.find("no longer retried"), std::string::npos);
}

}  // namespace
}  // namespace bw

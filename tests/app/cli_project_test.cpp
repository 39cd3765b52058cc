/*
 * Drives the built program through RunCli for the project commands: `new` writes a project file,
 * `show` prints it, and `check` compares the watched folder with the file list the project stores.
 * Each test builds its files in a TempTree, so every path is absolute and inside the tree. Results
 * are read only through the exit code, standard output, standard error and the bytes of the
 * project file. Exit codes follow one rule throughout: 0 when nothing differs, 1 when a check
 * finds files to report, and 2 for any error or refused input. Traced through the cases below, the
 * summary fields are unchanged|changed|new|deleted|duplicates.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/file_permissions.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

using test::RunCli;

TEST(CliNew, WritesAnEmptyProjectAndRefusesToOverwrite) {
  // `new` only writes settings and an empty file list, so the data folder's contents play no part
  // in what is written here.
  test::TempTree t({{"data/a.gif", "1"}});
  const std::string project = t.Path("p.wfp");
  auto r = RunCli({"new", project, "--folder", t.Path("data"), "--types", "GIF;JPG", "--subfolders",
                   "--target", t.Path("mirror"), "--sync-new", "--sync-delete", "--ask"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = t.Read("p.wfp");
  // The project file uses CR LF line ends, each setting is a tag on a line of its own, and the
  // folder is stored exactly as given.
  EXPECT_NE(text.find("<PATH>" + t.Path("data") + "</PATH>\r\n"), std::string::npos);
  EXPECT_NE(text.find("<FILETYPE>GIF;JPG</FILETYPE>\r\n"), std::string::npos);
  // --sync-new sets C_NEW to 1, while C_MOD, which has no option on this command line, stays 0.
  EXPECT_NE(text.find("<C_NEW>1</C_NEW>"), std::string::npos);
  EXPECT_NE(text.find("<C_MOD>0</C_MOD>"), std::string::npos);
  // The file ends with the empty list and no final line end: CR LF (2) + <FILES> (7) + CR LF (2) +
  // </FILES> (8) is 19 characters.
  EXPECT_EQ(text.substr(text.size() - 19), "\r\n<FILES>\r\n</FILES>");

  // A second `new` on the same path is refused with exit 2, names --force, and leaves the earlier
  // bytes in place; the same command with --force succeeds.
  auto again = RunCli({"new", project, "--folder", t.Path("data"), "--all-files"});
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_NE(again.err.find("--force"), std::string::npos);
  EXPECT_EQ(t.Read("p.wfp"), text);
  EXPECT_EQ(
      RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--force"}).exit_code, 0);
}

TEST(CliNew, BadInput) {
  test::TempTree t;
  // Every case writes x.wfp in the tree unless it names another path; only the last does, putting
  // the file in a folder that does not exist so that the write fails.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string project = "x.wfp";
  } cases[] = {
      {{"--folder", "/d", "--types", "GIF;"}, "The filter"},
      {{"--folder", "/d", "--types", ";"}, "The filter"},
      {{"--folder", "/d", "--types", "*.txt"}, "The filter"},
      {{"--folder", "/d", "--types", ".log"}, "The filter"},
      {{"--folder", "/d"}, "--all-files"},
      {{"--folder", "/d/x\ny", "--all-files"}, "cannot be stored"},
      {{"--folder", "/d", "--all-files", "--deletion", "recycle"}, "--deletion"},
      {{"--folder", "/d", "--all-files", "--deletion", "Trash"}, "--deletion"},
      {{"--folder", "/d", "--all-files", "--exclude", "*.tmp", "--exclude", "[ab].c"},
       "\"[ab].c\""},
      {{"--folder", "/d", "--all-files", "--exclude", ""}, "exclude pattern \"\""},
      // The write fails: the message names the file and the system's reason.
      {{"--folder", "/d", "--all-files"},
       "error: Eroor\n\n" + t.Path("none/x.wfp") + ": No such file or directory\n",
       "none/x.wfp"},
  };
  // Each case runs `new <project>` followed by its own options and expects exit 2 with its words
  // on standard error.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"new", t.Path(c.project)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunCli(args);
    EXPECT_EQ(r.exit_code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused `new` leaves no project file at all, not even when the refusal comes from the
    // write itself.
    EXPECT_NE(access(t.Path(c.project).c_str(), F_OK), 0);
  }
}

// Every --exclude is kept in the order given and `show` prints them back; `check` then leaves out
// what they cover.
TEST(CliNew, StoresExcludePatternsAndCheckLeavesThemOut) {
  // b.tmp and the cache sub-folder exist only to be left out; a.txt is the one file the check
  // should list.
  test::TempTree t({{"data/a.txt", "1"}, {"data/b.tmp", "2"}, {"data/cache/c.txt", "3"}});
  const std::string project = t.Path("p.wfp");
  // The pattern a;b is kept whole: unlike the --types list, exclude patterns are not split at ';'.
  auto made = RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--subfolders",
                      "--exclude", "*.tmp", "--exclude", "a;b", "--exclude", "/cache/"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  auto shown = RunCli({"show", project});
  EXPECT_NE(shown.out.find("Exclude:        \"*.tmp\" \"a;b\" \"/cache/\"\n"), std::string::npos)
      << shown.out;
  // Exit 1 because a.txt is new to the empty file list; b.tmp matches *.tmp and c.txt lies under
  // /cache/, so neither appears anywhere in the output.
  auto checked = RunCli({"check", project, "--background"});
  EXPECT_EQ(checked.exit_code, 1) << checked.err;
  EXPECT_NE(checked.out.find("a.txt"), std::string::npos) << checked.out;
  EXPECT_EQ(checked.out.find("b.tmp"), std::string::npos) << checked.out;
  EXPECT_EQ(checked.out.find("c.txt"), std::string::npos) << checked.out;

  // A project made without --exclude shows (none) in the same column.
  ASSERT_EQ(RunCli({"new", t.Path("q.wfp"), "--folder", t.Path("data"), "--all-files"}).exit_code,
            0);
  EXPECT_NE(RunCli({"show", t.Path("q.wfp")}).out.find("Exclude:        (none)\n"),
            std::string::npos);
}

TEST(CliShow, PrintsSettingsOrTheOpenErrors) {
  test::TempTree t({{"bad.wfp", "not a project"}});
  // The folder need not exist for `new`, and a lower-case type is accepted.
  ASSERT_EQ(RunCli({"new", t.Path("p.wfp"), "--folder", "/srv/Photos", "--types", "jpg"}).exit_code,
            0);
  auto r = RunCli({"show", t.Path("p.wfp")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("/srv/Photos"), std::string::npos);  // letter case kept
  // A fresh project lists no files and has never been checked.
  EXPECT_NE(r.out.find("Stored files:   0"), std::string::npos);
  EXPECT_NE(r.out.find("Last check:     Never"), std::string::npos);

  // A missing project fails with exit 2; the message is followed by a blank line, then the path
  // and the system's reason.
  auto missing = RunCli({"show", t.Path("missing.wfp")});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("The file you try to open does not exist.\n\n" +
                             t.Path("missing.wfp") + ": No such file or directory"),
            std::string::npos)
      << missing.err;
  // A file that exists but is not a project gets the other message, also with exit 2.
  auto bad = RunCli({"show", t.Path("bad.wfp")});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("The file you are trying to open is not a valid project file. Loading "
                         "has been cancelled."),
            std::string::npos);
}

// The last-check stamp comes from the file as it is; a hand-edited one with an escape sequence or
// a line break is printed escaped, as names are, so nothing but text reaches the terminal.
TEST(CliShow, PrintsAHandEditedLastCheckStampEscaped) {
  test::TempTree t;
  ASSERT_EQ(RunCli({"new", t.Path("p.wfp"), "--folder", "/srv/a", "--all-files"}).exit_code, 0);
  std::string text = t.Read("p.wfp");
  const std::string empty_stamp = "<LREFRESH></LREFRESH>";
  const size_t at = text.find(empty_stamp);
  ASSERT_NE(at, std::string::npos);
  // The empty LREFRESH tag that `new` writes is replaced by an escape sequence ending in BEL, a
  // screen-clearing sequence and a carriage return before the text.
  text.replace(at, empty_stamp.size(), "<LREFRESH>\x1b]0;owned\x07 \x1b[2J\rsummary</LREFRESH>");
  t.Write("p.wfp", text);
  auto r = RunCli({"show", t.Path("p.wfp")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // ESC comes out as the four characters \x1B and BEL as \a.
  EXPECT_NE(r.out.find("Last check:     \\x1B]0;owned\\a \\x1B[2J"), std::string::npos) << r.out;
  // Whatever form the carriage return takes in the output, no raw ESC or CR reaches standard
  // output.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST(CliNew, StoresTheDeletionModeAndShowPrintsIt) {
  test::TempTree t;
  struct Case {
    std::vector<std::string> option;
    std::string stored;
  };
  // The case with no --deletion option stores trash, so trash is the default.
  const std::vector<Case> cases = {
      {{}, "trash"},
      {{"--deletion", "trash"}, "trash"},
      {{"--deletion", "versions"}, "versions"},
      {{"--deletion", "permanent"}, "permanent"},
  };
  for (const auto& c : cases) {
    // --force is needed because every case writes the same p.wfp.
    std::vector<std::string> args = {"new", t.Path("p.wfp"), "--folder",
                                     "/d",  "--all-files",   "--force"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    auto made = RunCli(args);
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // C_DELETION is the last line of the SYNC block, directly before its closing tag.
    EXPECT_NE(t.Read("p.wfp").find("<C_DELETION>" + c.stored + "</C_DELETION>\r\n</SYNC>"),
              std::string::npos)
        << c.stored;
    auto shown = RunCli({"show", t.Path("p.wfp")});
    EXPECT_NE(shown.out.find("\nDeletion:       " + c.stored + "\n"), std::string::npos)
        << shown.out;
  }
}

// Fixture for `check`: four files, two of which (dup1 and dup2) have the same content and so form
// one duplicate group of two.
class CliCheck : public ::testing::Test {
 protected:
  test::TempTree t{{{"data/a.txt", "aaa"},
                    {"data/sub/b.txt", "bb"},
                    {"data/dup1", "same"},
                    {"data/dup2", "same"}}};
  std::string project = t.Path("p.wfp");
  // Each run passes --settings with a path inside the tree, so no settings file outside it is
  // used.
  std::string settings = t.Path("setting.ini");

  // SetUp only creates the project; its file list stays empty until a check runs with --accept.
  void SetUp() override {
    ASSERT_EQ(RunCli({"new", project, "--folder", t.Path("data"), "--all-files", "--subfolders"})
                  .exit_code,
              0);
  }
  test::CliResult Check(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--settings", settings, "check", project};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
};

TEST_F(CliCheck, ListsStatusesAcceptsAndComesBackClean) {
  // The first check finds all four files new, 0|0|4|0|2, and still counts the two duplicates.
  auto first = Check();
  EXPECT_EQ(first.exit_code, 1);
  EXPECT_NE(first.out.find("new\t" + t.Path("data/sub/b.txt") + "\n"), std::string::npos);
  EXPECT_NE(first.out.find("summary: 0|0|4|0|2\n"), std::string::npos);

  // --accept still exits 1 and reports what it found, but it stores the files, so the next check
  // is clean: exit 0 and 4 unchanged.
  EXPECT_EQ(Check({"--accept"}).exit_code, 1);
  auto clean = Check();
  EXPECT_EQ(clean.exit_code, 0) << clean.err;
  EXPECT_NE(clean.out.find("summary: 4|0|0|0|2\n"), std::string::npos);
  EXPECT_NE(clean.out.find("unchanged\t" + t.Path("data/a.txt")), std::string::npos);

  // a.txt is rewritten with the same length but other bytes, so it counts as changed; b.txt is
  // removed, so it counts as deleted: 2|1|0|1|2.
  t.Write("data/a.txt", "AAA");
  ::unlink(t.Path("data/sub/b.txt").c_str());
  // --view narrows the listed lines to one status, while the summary still counts every file.
  auto changed = Check({"--view", "changed"});
  EXPECT_EQ(changed.exit_code, 1);
  EXPECT_EQ(changed.out, "changed\t" + t.Path("data/a.txt") + "\nsummary: 2|1|0|1|2\n");
  // Nothing was accepted: the same changes show again.
  EXPECT_EQ(Check({"--view", "deleted"}).out,
            "deleted\t" + t.Path("data/sub/b.txt") + "\nsummary: 2|1|0|1|2\n");
}

TEST_F(CliCheck, JsonOutput) {
  ASSERT_EQ(Check({"--accept"}).exit_code, 1);
  // a.txt grows from 3 to 4 bytes; its JSON entry keeps old_size and old_crc from the accepted run
  // next to the new size, and the two equal files remain one group of two.
  t.Write("data/a.txt", "abcd");
  auto r = Check({"--json"});
  ASSERT_EQ(r.exit_code, 1) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["summary"]["changed"], 1);
  EXPECT_EQ(j["summary"]["unchanged"], 3);
  EXPECT_EQ(j["summary"]["duplicates"], 2);
  EXPECT_TRUE(j["completed"].get<bool>());
  ASSERT_EQ(j["duplicate_groups"].size(), 1u);
  EXPECT_EQ(j["duplicate_groups"][0]["files"].size(), 2u);
  bool seen = false;
  for (const auto& f : j["files"]) {
    if (f["path"] == t.Path("data/a.txt")) {
      seen = true;
      EXPECT_EQ(f["status"], "changed");
      EXPECT_EQ(f["size"], 4);
      EXPECT_EQ(f["old_size"], 3);
      EXPECT_EQ(f["old_crc"], "F007732D");
    }
  }
  EXPECT_TRUE(seen);
}

TEST_F(CliCheck, ReportFolderAndDuplicatesView) {
  // The report folder does not exist yet and is created; the report's path, whose name starts with
  // report-, is announced on standard error, while the duplicates view prints the group's heading
  // on standard output.
  auto r = Check({"--report", t.Path("reports"), "--view", "duplicates"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("# 2 files with equal content"), std::string::npos);
  EXPECT_NE(r.out.find(t.Path("data/dup1")), std::string::npos);
  EXPECT_NE(r.err.find("report written to " + t.Path("reports/report-")), std::string::npos);
}

// A report asked for and not written says so and fails the command; the check itself is printed.
TEST_F(CliCheck, AReportThatCannotBeWrittenIsAnError) {
  // A plain file sits where a parent folder is needed, so the report folder cannot be created.
  t.Write("blocker", "a file where the report folder should be");
  auto r = Check({"--report", t.Path("blocker/reports")});
  // The failed report turns what would be exit 1 into 2, yet the check's summary still reaches
  // standard output.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("summary: "), std::string::npos);
  EXPECT_NE(
      r.err.find("The report could not be written to the folder " + t.Path("blocker/reports")),
      std::string::npos)
      << r.err;
}

TEST_F(CliCheck, ErrorsExitWithTwo) {
  // `new` accepts a folder that does not exist; only `check` finds it invalid.
  ASSERT_EQ(RunCli({"new", t.Path("nofolder.wfp"), "--folder", t.Path("absent"), "--all-files"})
                .exit_code,
            0);
  auto r = RunCli({"--settings", settings, "check", t.Path("nofolder.wfp")});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("The folder to check is not valid."), std::string::npos);
  EXPECT_EQ(RunCli({"--settings", settings, "check", t.Path("missing.wfp")}).exit_code, 2);
  if (test::FilePermissionsAreEnforced()) {  // root with its override reads any folder
    // The watched folder itself unreadable: the check cannot start. (A sub-folder is only an
    // error of the check: CliCheckErrors.)
    ASSERT_EQ(::chmod(t.Path("data").c_str(), 0), 0);
    // Permissions are restored straight after the run, before any expectation is checked, so a
    // failing expectation cannot leave the tree unreadable for its cleanup.
    auto locked = Check();
    ASSERT_EQ(::chmod(t.Path("data").c_str(), 0755), 0);
    EXPECT_EQ(locked.exit_code, 2);
    EXPECT_NE(locked.err.find("error: The folder " + t.Path("data") +
                              " could not be read (Permission denied)."),
              std::string::npos)
        << locked.err;

    // A project file that cannot be replaced: the old one stays, and the message says why.
    const std::string before = t.Read("p.wfp");
    // A read-only tree root stops the save that follows --accept; the message must say why, and
    // the project's bytes must stay as they were.
    ASSERT_EQ(::chmod(t.root().c_str(), 0555), 0);
    auto unsaved = Check({"--accept"});
    ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
    EXPECT_EQ(unsaved.exit_code, 2);
    EXPECT_NE(unsaved.err.find("error: Eroor\n\n" + project + ": Permission denied\n"),
              std::string::npos)
        << unsaved.err;
    EXPECT_NE(unsaved.err.find("the old file is unchanged"), std::string::npos);
    EXPECT_EQ(t.Read("p.wfp"), before);
  }
}

// A project file damaged after its last good save: cut short, its file list gone or renamed, its
// line ends converted. Each is refused with the message for a file that is not a project, and
// nothing (not even `check --accept`) writes over it, so the files it still lists are not lost.
TEST_F(CliCheck, DamagedProjectFilesAreRefusedAndNeverWritten) {
  // The files are accepted first, so the good file has a file list with lines to cut into.
  ASSERT_EQ(Check({"--accept"}).exit_code, 1);
  const std::string good = t.Read("p.wfp");
  // \r\n<FILES>\r\n is 11 characters, so list + 11 is where the first file line begins, and
  // second_line is where the next line begins, just past the first line's CR LF.
  const size_t list = good.find("\r\n<FILES>\r\n");
  const size_t second_line = good.find("\r\n", list + 11) + 2;
  ASSERT_NE(list, std::string::npos);
  // Replaces every match and resumes after the inserted text, so a replacement that contains the
  // searched text is never matched again.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  };
  // Each case pairs a damaged text with words its reason must contain: a file list that is never
  // closed, missing or misnamed; any line end other than CR LF; or an empty file.
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut three bytes short", good.substr(0, good.size() - 3), "not closed"},
      {"cut after a file line", good.substr(0, second_line), "not closed"},
      {"cut inside a file line", good.substr(0, second_line + 5), "not closed"},
      {"no file list", good.substr(0, list), "no file list"},
      {"file list tags in lower case", replaced("FILES>", "files>"), "no file list"},
      {"line feeds only", replaced("\r\n", "\n"), "CR LF"},
      {"carriage returns only", replaced("\r\n", "\r"), "CR LF"},
      {"one line end of the file list converted",
       good.substr(0, second_line - 2) + "\n" + good.substr(second_line), "CR LF"},
      {"last line joined to the closing tag", replaced("\r\n</FILES>", "</FILES>"), "CR LF"},
      {"empty", "", "empty"},
  };
  // Each damaged text is written over p.wfp and tried with both `show` and `check --accept`; both
  // must exit 2, print nothing on standard output, and leave the bytes exactly as written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Write("p.wfp", c.text);
    const std::string invalid =
        "The file you are trying to open is not a valid project file. Loading has been cancelled.";
    auto shown = RunCli({"show", project});
    EXPECT_EQ(shown.exit_code, 2);
    EXPECT_EQ(shown.out, "");
    EXPECT_NE(shown.err.find(invalid), std::string::npos) << shown.err;
    // The message names the project's path as well as the reason.
    EXPECT_NE(shown.err.find(project + ": "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(c.reason), std::string::npos) << shown.err;

    auto accepted = Check({"--accept"});
    EXPECT_EQ(accepted.exit_code, 2);
    EXPECT_EQ(accepted.out, "") << "no file may be reported as new";
    EXPECT_NE(accepted.err.find(invalid), std::string::npos) << accepted.err;
    EXPECT_EQ(t.Read("p.wfp"), c.text);
  }
}

// Versions that kept sizes in 32 bits wrote a file over 2 GB with a negative size. Such a project
// still opens; the file shows as changed once, and accepting stores its true size.
TEST_F(CliCheck, NegativeSizesOfEarlierVersionsStillOpen) {
  // Accepting stores a.txt with size 3; the edit below replaces that size with a negative number.
  ASSERT_EQ(Check({"--accept"}).exit_code, 1);
  std::string text = t.Read("p.wfp");
  // In a file line the path is followed by '|' and the size, then more fields.
  const std::string line = t.Path("data/a.txt") + "|3|";
  ASSERT_NE(text.find(line), std::string::npos);
  text.replace(text.find(line), line.size(), t.Path("data/a.txt") + "|-1294967296|");
  t.Write("p.wfp", text);

  auto shown = RunCli({"show", project});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  // The project still opens and lists all four files.
  EXPECT_NE(shown.out.find("Stored files:   4"), std::string::npos);
  // The stored size differs from the 3 bytes on disk, so a.txt is reported as changed once;
  // accepting writes |3| back, and the next check is clean.
  auto changed = Check({"--view", "changed", "--accept"});
  EXPECT_EQ(changed.exit_code, 1);
  EXPECT_EQ(changed.out, "changed\t" + t.Path("data/a.txt") + "\nsummary: 3|1|0|0|2\n");
  EXPECT_NE(t.Read("p.wfp").find(line), std::string::npos);
  EXPECT_EQ(Check().exit_code, 0);
}

}  // namespace
}  // namespace bw

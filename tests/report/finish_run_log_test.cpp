/*
 * Tests FinishRunLog, which at the end of a check decides whether to write an HTML report of the
 * log, makes the report folder, picks a free file name, writes the page and asks an opener to show
 * it. The fixture fixes the clock at 09:05:07 on one local date, so the plain report name is
 * report-957.html. It also holds a RecordingOpener that keeps each path it is asked to open in
 * opened and answers with its succeeds flag. Writing goes to the real disk under a temporary tree,
 * or through a FaultyFileSystem that refuses chosen paths. Expected page text comes from
 * ReportPage, so these tests cover the choices around writing rather than the layout.
 */
#include "report/finish_run_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "report/html_report.h"
#include "support/faulty_file_system.h"
#include "support/recording_opener.h"
#include "support/temp_tree.h"
#include "text/language.h"

namespace bw {
namespace {

using test::RecordingOpener;

using test::TempTree;
namespace fs = std::filesystem;

// Builds a local time on 2024-03-09; tm_mon counts from 0, so 2 is March. A tm_isdst of -1 lets
// mktime settle daylight saving itself, so the hour read back stays as given.
std::time_t LocalAt(int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 9;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Fills a log with the given number of unkeyed New entries named /w/f0, /w/f1 and so on; 0 gives
// an empty log.
LogCollection LogOf(int entries) {
  LogCollection log;
  for (int i = 0; i < entries; ++i) log.Add("/w/f" + std::to_string(i), LogAction::New);
  return log;
}

// Lists the bare entry names in a folder, or nothing when the path is not a folder, so a test can
// see that no stray file sits beside the report.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  return names;
}

class FinishRunLogTest : public testing::Test {
 protected:
  // Releasing the process language around each test makes the report use its default texts, which
  // the no-data test below searches for.
  void SetUp() override { ProcessLanguage().Release(); }
  void TearDown() override { ProcessLanguage().Release(); }

  // Keeps only the written path of the outcome; tests that check the reported problem call
  // FinishRunLog directly.
  std::optional<std::string> Finish(const LogCollection& log, bool completed,
                                    const RunLogSettings& settings, FileSystem& fs) {
    return FinishRunLog(log, completed, settings, fs, opener, now).written;
  }
  std::optional<std::string> Finish(const LogCollection& log, bool completed,
                                    const RunLogSettings& settings) {
    return Finish(log, completed, settings, RealFileSystem());
  }

  TempTree tree;
  RecordingOpener opener;
  // With this clock, every plain report name here is report-957.html, and -2 is added when that
  // name is taken.
  const std::time_t now = LocalAt(9, 5, 7);
};

TEST_F(FinishRunLogTest, WritesAndOpensOnlyWhenAsked) {
  // Each row gives the settings and the log size, then whether a file should be written and
  // opened. Writing needs logging on and a completed check; opening also needs show_log on and at
  // least one entry.
  const struct {
    const char* name;
    bool logging;
    bool completed;
    int entries;
    bool show_log;
    bool written;
    bool opened;
  } cases[] = {
      {"LoggingOffWritesNothing", false, true, 2, true, false, false},
      {"StoppedCheckWritesNothing", true, false, 2, true, false, false},
      {"EntriesShown", true, true, 2, true, true, true},
      {"EntriesNotShownWithShowLogOff", true, true, 2, false, true, false},
      {"NoChangesWrittenButNotShown", true, true, 0, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree per case, so a report left by an earlier case cannot push this one to a
    // suffixed name.
    TempTree local;
    // The opener lives in the fixture and outlasts the loop, so its record is cleared for each
    // case.
    opener.opened.clear();
    const std::string folder = local.Path("logs/");
    const LogCollection log = LogOf(c.entries);
    auto written = Finish(log, c.completed, {c.logging, c.show_log, folder});

    const std::string expected = local.Path("logs/report-957.html");
    if (c.written) {
      EXPECT_EQ(written, expected);
      EXPECT_EQ(local.Read("logs/report-957.html"), ReportPage(log, now));
    } else {
      EXPECT_EQ(written, std::nullopt);
      // Not even the folder is made.
      EXPECT_FALSE(fs::exists(local.Path("logs")));
    }
    EXPECT_EQ(opener.opened,
              c.opened ? std::vector<std::string>{expected} : std::vector<std::string>{});
  }
}

TEST_F(FinishRunLogTest, CompletedCheckWithoutChangesWritesTheNoDataPage) {
  LogCollection log;
  // Zero entries with show_log on: the page is still written, here with the default no-data text,
  // but it is not opened.
  auto written = Finish(log, true, {true, true, tree.root() + "/"});
  ASSERT_TRUE(written);
  EXPECT_NE(tree.Read("report-957.html").find("There are no data available"), std::string::npos);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(FinishRunLogTest, MissingFolderIsCreatedWithEveryLevel) {
  // All three missing levels under the tree are made before the write.
  auto written = Finish(LogOf(1), true, {true, false, tree.Path("a/b/c/")});
  EXPECT_EQ(written, tree.Path("a/b/c/report-957.html"));
  EXPECT_TRUE(fs::is_regular_file(tree.Path("a/b/c/report-957.html")));
}

TEST_F(FinishRunLogTest, DoubledSeparatorsInTheFolderAreCollapsed) {
  tree.MakeFolder("a/b");
  // Runs of separators are reduced to one, both in the returned path and in the path given to the
  // opener.
  auto written = Finish(LogOf(1), true, {true, true, tree.root() + "//a//b//"});
  EXPECT_EQ(written, tree.root() + "/a/b/report-957.html");
  EXPECT_EQ(opener.opened, std::vector<std::string>{tree.root() + "/a/b/report-957.html"});
}

TEST_F(FinishRunLogTest, FolderWithoutTrailingSeparatorStillHoldsTheReport) {
  tree.MakeFolder("logs");
  // Without a trailing separator the setting is still treated as a folder. The root listing shows
  // the report name was not joined onto the folder name as a sibling file.
  auto written = Finish(LogOf(1), true, {true, false, tree.Path("logs")});
  EXPECT_EQ(written, tree.Path("logs/report-957.html"));
  EXPECT_EQ(FolderNames(tree.root()), std::vector<std::string>{"logs"});
}

TEST_F(FinishRunLogTest, FolderThatCannotBeMadeGivesNoReportAndNoMessage) {
  // A regular file named blocker stops any folder from being made under it.
  tree.Write("blocker", "a file where the folder should be");
  auto written = Finish(LogOf(1), true, {true, true, tree.Path("blocker/logs/")});
  EXPECT_EQ(written, std::nullopt);
  EXPECT_TRUE(opener.opened.empty());

  test::FaultyFileSystem faulty;
  // The faulty file system refuses the first missing level; nothing is made on disk and no path
  // comes back.
  faulty.failing_writes.insert(tree.Path("denied"));
  EXPECT_EQ(Finish(LogOf(1), true, {true, true, tree.Path("denied/logs/")}, faulty), std::nullopt);
  EXPECT_FALSE(fs::exists(tree.Path("denied")));
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(FinishRunLogTest, EmptyFolderSettingWritesNothing) {
  // An empty folder setting yields no path and opens nothing, even with logging and show_log on.
  EXPECT_EQ(Finish(LogOf(1), true, {true, true, ""}), std::nullopt);
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(FinishRunLogTest, SameTimeOfDayTwiceKeepsBothReports) {
  const std::string folder = tree.root() + "/";
  const LogCollection first = LogOf(1);
  const LogCollection second = LogOf(2);
  EXPECT_EQ(Finish(first, true, {true, true, folder}), tree.Path("report-957.html"));
  // Same clock and same folder, so the second report takes the -2 name while the first file keeps
  // its own page.
  EXPECT_EQ(Finish(second, true, {true, true, folder}), tree.Path("report-957-2.html"));
  EXPECT_EQ(tree.Read("report-957.html"), ReportPage(first, now));
  EXPECT_EQ(tree.Read("report-957-2.html"), ReportPage(second, now));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{tree.Path("report-957.html"),
                                                     tree.Path("report-957-2.html")}));
}

// After a failed write the plain name may hold an older report; showing it would pass off old
// results as this check's.
TEST_F(FinishRunLogTest, FailedWriteOpensNothing) {
  // The older file holds the plain name, so the write goes to report-957-2.html, which the faulty
  // file system refuses.
  tree.Write("report-957.html", "older");
  test::FaultyFileSystem faulty;
  faulty.failing_writes.insert(tree.Path("report-957-2.html"));
  EXPECT_EQ(Finish(LogOf(1), true, {true, true, tree.root() + "/"}, faulty), std::nullopt);
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(tree.Read("report-957.html"), "older");
  // No partial -2 file is left behind.
  EXPECT_EQ(FolderNames(tree.root()), std::vector<std::string>{"report-957.html"});
}

// A report asked for and not written, or not shown, is told with the folder and the reason; the
// check it belongs to stands.
TEST_F(FinishRunLogTest, FailuresComeBackAsProblems) {
  tree.Write("blocker", "a file where the folder should be");
  // Only the exact report path fails, so the logs folder made below exists and only the file write
  // is refused.
  test::FaultyFileSystem full;
  full.failing_writes.insert(tree.Path("logs/report-957.html"));
  tree.MakeFolder("logs");
  // opens sets the opener's answer and, negated, says whether a path comes back. The two
  // write-failure rows set it true, so their written is expected empty.
  struct Case {
    const char* name;
    std::string folder;
    FileSystem* fs;
    bool opens;
    const char* key;
    std::string path;
  } cases[] = {
      {"folder cannot be made", tree.Path("blocker/logs/"), &RealFileSystem(), true,
       "TXT_REPORT_NOT_WRITTEN", tree.Path("blocker/logs/")},
      {"write fails", tree.Path("logs/"), &full, true, "TXT_REPORT_NOT_WRITTEN",
       tree.Path("logs/")},
      {"written, not opened", tree.Path("logs/"), &RealFileSystem(), false, "TXT_REPORT_NOT_OPENED",
       tree.Path("logs/report-957.html")},
  };
  // Rows run in order on one shared tree. The write-fails row must come before the row that
  // writes: once logs/report-957.html exists, the next report takes the -2 name, which the faulty
  // file system does not refuse.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opener.succeeds = c.opens;
    RunLogOutcome outcome =
        FinishRunLog(LogOf(1), true, {true, true, c.folder}, *c.fs, opener, now);
    // For a folder or write failure the problem names the folder; for a failed open it names the
    // written file.
    ASSERT_TRUE(outcome.problem);
    EXPECT_EQ(outcome.problem->key, c.key);
    EXPECT_EQ(outcome.problem->path, c.path);
    EXPECT_EQ(outcome.written.has_value(), !c.opens);
    // Only write failures are checked for a reason text.
    if (std::string(c.key) == "TXT_REPORT_NOT_WRITTEN") {
      EXPECT_FALSE(outcome.problem->reason.empty());
    }
  }
}

}  // namespace
}  // namespace bw

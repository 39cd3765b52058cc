/*
 * Drives the `settings` command (show, set, reset, clear-recent) of the built program against a
 * settings file in a temporary tree. SettingsStore is used in the test itself to write the
 * starting files and to produce the text expected back. The store and the program share one path:
 * the store saves a file, the program changes it, and a fresh SettingsStore built afterwards reads
 * the result. The file on disk is enciphered, and `show` prints its deciphered text. A refused
 * command exits with 2 and must leave the file's bytes, or its absence, as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/app_settings.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// Collects the values of the recent-file list in the order the store holds them.
std::vector<std::string> Recent(const SettingsStore& store) {
  std::vector<std::string> out;
  for (const auto& e : store.RecentFiles().getFileList()) out.push_back(e->Value);
  return out;
}

class CliSettings : public testing::Test {
 protected:
  // Prepends the global --settings option and the settings command, so each test passes only the
  // action and its arguments.
  test::CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--settings", path_, "settings"});
    return test::RunCli(args);
  }
  bool Exists() const { return std::filesystem::exists(path_); }
  // What `settings show` prints for a file holding this record and recent list.
  std::string Shown(const AppSettingsRecord& record) const {
    // `show` prints the whole deciphered text, recent list included, followed by a line break.
    return store_.SettingsToPlainText(record) + "\n";
  }

  // Member order matters: path_ is built from tree_ and store_ from path_, and members are
  // initialised in declaration order.
  test::TempTree tree_;
  std::string path_ = tree_.Path("setting.ini");
  SettingsStore store_{path_, RealFileSystem()};
};

TEST_F(CliSettings, ShowOfAMissingFileFailsAndCreatesNothing) {
  // Both `settings show` and bare `settings` are tried, since show is the default action; neither
  // may create the missing file.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {}}) {
    auto r = Run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(path_), std::string::npos);
  }
  EXPECT_FALSE(Exists());
}

TEST_F(CliSettings, ShowPrintsTheDecipheredTextAndIsTheDefaultAction) {
  // The recent file is added before saving, so the saved file holds a recent list as well as the
  // changed interval.
  store_.RecentFiles().AddFile("/p/a.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.TIMEINTERVAL = 30;
  ASSERT_TRUE(store_.SaveSettings(record));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {}}) {
    auto r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, Shown(record));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliSettings, SetChangesOneKeyAndCreatesAMissingFileWithDefaults) {
  // Key names match in any letter case (sumtimeout, Tray), leading zeros are dropped (007 is read
  // as 7), 35791394 is the largest interval accepted, and LOGPATH may hold spaces and '&' or be
  // empty.
  struct Case {
    std::string key;
    std::string value;
    void (*expect)(AppSettingsRecord&);
  } cases[] = {
      {"TIMEINTERVAL", "15", [](AppSettingsRecord& r) { r.TIMEINTERVAL = 15; }},
      {"TIMEINTERVAL", "35791394", [](AppSettingsRecord& r) { r.TIMEINTERVAL = 35791394; }},
      {"sumtimeout", "007", [](AppSettingsRecord& r) { r.SUMTIMEOUT = 7; }},
      {"Tray", "0", [](AppSettingsRecord& r) { r.TRAY = false; }},
      {"INCROOT", "1", [](AppSettingsRecord& r) { r.INCROOT = true; }},
      {"LOCALLOG", "1", [](AppSettingsRecord& r) { r.LOCALLOG = true; }},
      {"LOGPATH", "/var/log/bw & co/",
       [](AppSettingsRecord& r) { r.LOGPATH = "/var/log/bw & co/"; }},
      {"LOGPATH", "", [](AppSettingsRecord& r) { r.LOGPATH = ""; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    // Removing the file makes every case start with no file, so `set` must create one from the
    // defaults plus that one key.
    std::filesystem::remove(path_);
    auto r = Run({"set", c.key, c.value});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    AppSettingsRecord expected = store_.Defaults();
    c.expect(expected);
    // The record read back equals the defaults with only the expected change applied.
    EXPECT_EQ(store_.LoadSettings(), expected);
    EXPECT_EQ(Run({"show"}).out, Shown(expected)) << "the file stays enciphered";
  }
  // The last case left LOCALLOG at its default; the plain text shows booleans as True or False,
  // although `set` takes 1 or 0.
  EXPECT_NE(Run({"show"}).out.find("<LOCALLOG>False</LOCALLOG>"), std::string::npos);
  ASSERT_EQ(Run({"set", "LOCALLOG", "1"}).exit_code, 0);
  EXPECT_NE(Run({"show"}).out.find("<LOCALLOG>True</LOCALLOG>"), std::string::npos);
}

TEST_F(CliSettings, SetKeepsTheOtherSettingsAndTheRecentFiles) {
  // b is added before a, and the list must come back in that same order after `set` rewrites the
  // file.
  store_.RecentFiles().AddFile("/p/b.bwp");
  store_.RecentFiles().AddFile("/p/a.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.LOGGING = true;
  ASSERT_TRUE(store_.SaveSettings(record));

  ASSERT_EQ(Run({"set", "TIMEINTERVAL", "20"}).exit_code, 0);
  record.TIMEINTERVAL = 20;
  // A fresh store reads the file the program wrote; LOGGING from the first save survives next to
  // the new interval.
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), record);
  EXPECT_EQ(Recent(fresh), (std::vector<std::string>{"/p/b.bwp", "/p/a.bwp"}));
}

TEST_F(CliSettings, InvalidValuesAndUnknownKeysAreRefusedWithoutTouchingTheFile) {
  // A saved file of defaults gives a baseline to compare bytes against after each refused set.
  ASSERT_TRUE(store_.SaveSettings(store_.Defaults()));
  const std::string before = tree_.Read("setting.ini");
  // Numbers must be positive whole numbers that fit in 32 bits, and the interval's bound comes
  // from counting it in seconds: 35791394 × 60 = 2147483640 fits under 2147483647, while 35791395
  // × 60 = 2147483700 does not. Booleans must be exactly 1 or 0, and LOGPATH refuses '<' and line
  // breaks. The message for an unknown key lists the keys that may be set, and MRULIST is not
  // among them.
  struct Case {
    std::string key;
    std::string value;
    std::string message;  // part of the error text
  } cases[] = {
      {"TIMEINTERVAL", "0", "whole number"},
      {"TIMEINTERVAL", "-5", "whole number"},
      {"TIMEINTERVAL", "ten", "whole number"},
      {"SUMTIMEOUT", "1.5", "whole number"},
      {"SUMTIMEOUT", "", "whole number"},
      {"SUMTIMEOUT", "2147483648", "2147483647"},
      // The automatic check counts the interval in seconds, in 32 bits.
      {"TIMEINTERVAL", "35791395", "up to 35791394"},
      {"TIMEINTERVAL", "2147483647", "up to 35791394"},
      {"TRAY", "2", "1 (on) or 0 (off)"},
      {"TRAY", "true", "1 (on) or 0 (off)"},
      {"LOCALLOG", "True", "1 (on) or 0 (off)"},
      {"LOGPATH", "/a<b/", "\"<\""},
      {"LOGPATH", "/a\nb/", "line breaks"},
      {"NOSUCHKEY", "1",
       "AUTOCHECK, CHECKDOUBLE, INCNULL, INCROOT, POPUPSUM, SUMTIMEOUT, "
       "TIMEINTERVAL, RUNSYNC, PROWIN, LOGGING, TRAY, EXCLUDE, SHOWLOG, "
       "LOGPATH, LOCALLOG"},
      {"MRULIST", "x", "unknown settings key"},
  };
  for (const auto& c : cases) {
    auto r = Run({"set", c.key, c.value});
    EXPECT_EQ(r.exit_code, 2) << c.key << "=" << c.value;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(tree_.Read("setting.ini"), before);
  }
  // With the file gone, refused sets must not create it.
  std::filesystem::remove(path_);
  EXPECT_EQ(Run({"set", "NOSUCHKEY", "1"}).exit_code, 2);
  EXPECT_EQ(Run({"set", "TIMEINTERVAL", "-5"}).exit_code, 2);
  EXPECT_FALSE(Exists()) << "a refused change creates no file";
}

TEST_F(CliSettings, ResetKeepsTheRecentFiles) {
  // Two recent files are added in order along with two settings that differ from the defaults, so
  // reset can be seen to drop only the settings.
  store_.RecentFiles().AddFile("/p/one.bwp");
  store_.RecentFiles().AddFile("/p/two.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.TRAY = false;
  record.SUMTIMEOUT = 9;
  ASSERT_TRUE(store_.SaveSettings(record));

  auto r = Run({"reset"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), fresh.Defaults());
  EXPECT_EQ(Recent(fresh), (std::vector<std::string>{"/p/one.bwp", "/p/two.bwp"}));

  // `reset` on a missing file creates one whose shown text is the defaults.
  std::filesystem::remove(path_);
  EXPECT_EQ(Run({"reset"}).exit_code, 0);
  EXPECT_EQ(Run({"show"}).out,
            SettingsStore(path_, RealFileSystem()).SettingsToPlainText(fresh.Defaults()) + "\n");
}

TEST_F(CliSettings, ClearRecentEmptiesTheListAndKeepsTheSettings) {
  store_.RecentFiles().AddFile("/p/one.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.TIMEINTERVAL = 15;
  ASSERT_TRUE(store_.SaveSettings(record));

  // `clear-recent` empties the list, while TIMEINTERVAL 15 stays.
  auto r = Run({"clear-recent"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), record);
  EXPECT_TRUE(Recent(fresh).empty());
}

// A settings file that does not decipher to the settings layout: every command that reads it uses
// the defaults and says so once, and none but `settings reset` writes over it. Before, a file cut
// short read as "every key missing": logging on into a folder named "-1", RUNSYNC and AUTOCHECK
// on, and `set` wrote those values back.
TEST_F(CliSettings, DamagedFilesGiveTheDefaultsAndOnlyResetReplacesThem) {
  // The project is new, so the check below exits 1 whatever the settings hold; its run shows that
  // the defaults were used.
  tree_.Write("data/a.txt", "a");
  const std::string project = tree_.Path("p.wfp");
  ASSERT_EQ(test::RunCli({"new", project, "--folder", tree_.Path("data"), "--all-files"}).exit_code,
            0);
  store_.RecentFiles().AddFile("/p/a.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.TIMEINTERVAL = 20;
  // good is the enciphered text of a valid file; the cases cut it, leave it unenciphered, replace
  // it with other text, or pad it.
  const std::string good = store_.SettingsToText(record);
  // The largest case adds kMaxSettingsFileBytes line feeds to a valid file, so it is bigger than
  // the limit by the whole length of good.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"cut three bytes short", good.substr(0, good.size() - 3)},
      {"not enciphered", store_.SettingsToPlainText(record)},
      {"a project file named by mistake", "<PROJECT>\r\n<PATH>/data</PATH>\r\n</PROJECT>\r\n"},
      {"larger than the limit", good + std::string(kMaxSettingsFileBytes, '\n')},
  };
  const std::string damaged = "does not hold settings";
  // Counts every occurrence, moving on one character at a time, so that the warnings given once
  // can be checked.
  const auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Write("setting.ini", c.content);

    // `check` runs on the defaults, warns once and names the file, writes no report, and leaves
    // the damaged file alone.
    auto check = test::RunCli({"--settings", path_, "check", project});
    EXPECT_EQ(check.exit_code, 1) << check.err;  // the file is new: the check itself ran
    EXPECT_EQ(count(check.err, damaged), 1u) << check.err;
    EXPECT_EQ(count(check.err, "warning: " + path_), 1u) << check.err;
    EXPECT_EQ(check.err.find("report written"), std::string::npos) << "LOGGING is off by default";
    EXPECT_EQ(tree_.Read("setting.ini"), c.content);

    // Every other settings action refuses the damaged file, points to `settings reset`, and writes
    // nothing.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"show"},
                                                 {"set", "TRAY", "0"},
                                                 {"set", "TIMEINTERVAL", "30"},
                                                 {"clear-recent"}}) {
      SCOPED_TRACE(args[0]);
      auto r = Run(args);
      EXPECT_EQ(r.exit_code, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(count(r.err, damaged), 1u) << r.err;
      EXPECT_NE(r.err.find("settings reset"), std::string::npos) << r.err;
      EXPECT_EQ(tree_.Read("setting.ini"), c.content);
    }

    // Only `reset` replaces the file and says so; a fresh store then reads it as a proper settings
    // file holding the defaults.
    auto reset = Run({"reset"});
    EXPECT_EQ(reset.exit_code, 0) << reset.err;
    EXPECT_NE(reset.err.find("replaced with the defaults"), std::string::npos) << reset.err;
    SettingsStore fresh(path_, RealFileSystem());
    EXPECT_EQ(fresh.LoadSettings(), fresh.Defaults());
    EXPECT_EQ(fresh.FileState(), SettingsFileState::Read);
  }
}

// Files of earlier versions are intact even when they lack a key or the recent list: they are read
// without a warning, and changed like any other.
TEST_F(CliSettings, IntactOlderFilesAreReadAndChangedWithoutAWarning) {
  tree_.Write("data/a.txt", "a");
  const std::string project = tree_.Path("p.wfp");
  ASSERT_EQ(test::RunCli({"new", project, "--folder", tree_.Path("data"), "--all-files"}).exit_code,
            0);
  const std::string plain = store_.SettingsToPlainText(store_.Defaults());
  std::string without_key = plain;
  const size_t line = without_key.find("<LOCALLOG>");
  // Erases the LOCALLOG line together with its CR LF, leaving a file without that key.
  without_key.erase(line, without_key.find("\r\n", line) + 2 - line);
  // The same text with every CR removed, leaving line feeds only.
  std::string lf_only;
  for (char c : plain) {
    if (c != '\r') lf_only += c;
  }
  // Cutting the text at <MRULIST> drops the recent list.
  const struct {
    const char* name;
    std::string plain;
  } cases[] = {
      {"a key the file does not have yet", without_key},
      {"no recent list", plain.substr(0, plain.find("<MRULIST>"))},
      {"line feeds only", lf_only},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each plain text is enciphered the way the program stores it, so only the content differs
    // from a current file.
    tree_.Write("setting.ini", SettingsStore::EncipherSettingsText(c.plain));
    auto check = test::RunCli({"--settings", path_, "check", project});
    EXPECT_EQ(check.exit_code, 1);
    // Nothing on standard error: these files give no warning.
    EXPECT_EQ(check.err, "");
    auto shown = Run({"show"});
    EXPECT_EQ(shown.exit_code, 0);
    // `show` gives the text back as stored, adding a final line break only when it lacks one.
    EXPECT_EQ(shown.out, c.plain.ends_with('\n') ? c.plain : c.plain + "\n");
    // `set` still works on these files: the interval changes, and TRAY keeps its default of on.
    ASSERT_EQ(Run({"set", "TIMEINTERVAL", "30"}).exit_code, 0);
    SettingsStore fresh(path_, RealFileSystem());
    EXPECT_EQ(fresh.LoadSettings().TIMEINTERVAL, 30);
    EXPECT_EQ(fresh.AppSettings().TRAY, true);
  }
}

TEST_F(CliSettings, UsageErrors) {
  // A missing value, a missing key, an unknown action and an extra argument each exit 2, and none
  // of them creates the file.
  EXPECT_EQ(Run({"set", "TRAY"}).exit_code, 2);
  EXPECT_EQ(Run({"set"}).exit_code, 2);
  EXPECT_EQ(Run({"frobnicate"}).exit_code, 2);
  EXPECT_EQ(Run({"show", "reset"}).exit_code, 2);
  EXPECT_FALSE(Exists());
}

}  // namespace
}  // namespace bw

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/app_settings.h"
#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

std::vector<std::string> Recent(const SettingsStore& store) {
  std::vector<std::string> out;
  for (const auto& e : store.RecentFiles().getFileList()) out.push_back(e->Value);
  return out;
}

class CliSettings : public testing::Test {
 protected:
  test::CliResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--settings", path_, "settings"});
    return test::RunCli(args);
  }
  bool Exists() const { return std::filesystem::exists(path_); }
  // What `settings show` prints for a file holding this record and recent list.
  std::string Shown(const AppSettingsRecord& record) const {
    return store_.SettingsToPlainText(record) + "\n";
  }

  test::TempTree tree_;
  std::string path_ = tree_.Path("setting.ini");
  SettingsStore store_{path_, RealFileSystem()};
};

TEST_F(CliSettings, ShowOfAMissingFileFailsAndCreatesNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {}}) {
    auto r = Run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(path_), std::string::npos);
  }
  EXPECT_FALSE(Exists());
}

TEST_F(CliSettings, ShowPrintsTheDecipheredTextAndIsTheDefaultAction) {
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
  struct Case {
    std::string key;
    std::string value;
    void (*expect)(AppSettingsRecord&);
  } cases[] = {
      {"TIMEINTERVAL", "15", [](AppSettingsRecord& r) { r.TIMEINTERVAL = 15; }},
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
    std::filesystem::remove(path_);
    auto r = Run({"set", c.key, c.value});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    AppSettingsRecord expected = store_.Defaults();
    c.expect(expected);
    EXPECT_EQ(store_.LoadSettings(), expected);
    EXPECT_EQ(Run({"show"}).out, Shown(expected)) << "the file stays enciphered";
  }
  EXPECT_NE(Run({"show"}).out.find("<LOCALLOG>False</LOCALLOG>"), std::string::npos);
  ASSERT_EQ(Run({"set", "LOCALLOG", "1"}).exit_code, 0);
  EXPECT_NE(Run({"show"}).out.find("<LOCALLOG>True</LOCALLOG>"), std::string::npos);
}

TEST_F(CliSettings, SetKeepsTheOtherSettingsAndTheRecentFiles) {
  store_.RecentFiles().AddFile("/p/b.bwp");
  store_.RecentFiles().AddFile("/p/a.bwp");
  AppSettingsRecord record = store_.Defaults();
  record.LOGGING = true;
  ASSERT_TRUE(store_.SaveSettings(record));

  ASSERT_EQ(Run({"set", "TIMEINTERVAL", "20"}).exit_code, 0);
  record.TIMEINTERVAL = 20;
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), record);
  EXPECT_EQ(Recent(fresh), (std::vector<std::string>{"/p/b.bwp", "/p/a.bwp"}));
}

TEST_F(CliSettings, InvalidValuesAndUnknownKeysAreRefusedWithoutTouchingTheFile) {
  ASSERT_TRUE(store_.SaveSettings(store_.Defaults()));
  const std::string before = tree_.Read("setting.ini");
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
  std::filesystem::remove(path_);
  EXPECT_EQ(Run({"set", "NOSUCHKEY", "1"}).exit_code, 2);
  EXPECT_EQ(Run({"set", "TIMEINTERVAL", "-5"}).exit_code, 2);
  EXPECT_FALSE(Exists()) << "a refused change creates no file";
}

TEST_F(CliSettings, ResetKeepsTheRecentFiles) {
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

  auto r = Run({"clear-recent"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), record);
  EXPECT_TRUE(Recent(fresh).empty());
}

// --settings naming the wrong file by mistake must not cost that file.
TEST_F(CliSettings, AFileThatDoesNotHoldSettingsIsNeverOverwritten) {
  const std::string content = "<PROJECT>\r\n<PATH>/data</PATH>\r\n</PROJECT>\r\n";
  tree_.Write("setting.ini", content);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "TRAY", "0"}, {"reset"}, {"clear-recent"}}) {
    auto r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_NE(r.err.find("does not hold settings"), std::string::npos) << r.err;
    EXPECT_EQ(tree_.Read("setting.ini"), content);
  }
  // An empty file holds nothing to lose.
  tree_.Write("setting.ini", "");
  EXPECT_EQ(Run({"set", "TRAY", "0"}).exit_code, 0);
}

TEST_F(CliSettings, UsageErrors) {
  EXPECT_EQ(Run({"set", "TRAY"}).exit_code, 2);
  EXPECT_EQ(Run({"set"}).exit_code, 2);
  EXPECT_EQ(Run({"frobnicate"}).exit_code, 2);
  EXPECT_EQ(Run({"show", "reset"}).exit_code, 2);
  EXPECT_FALSE(Exists());
}

}  // namespace
}  // namespace bw

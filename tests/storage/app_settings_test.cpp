/*
 * Tests SettingsStore, which keeps the settings record and the recent-files list in one file. Both
 * are written as a CRLF text of tagged lines, a SETTINGS group and then an MRULIST group, which is
 * enciphered with EncryptClass and stored as Base64 lines. Loading checks the file, converts each
 * value and records a FileState. A file that is missing, unreadable, too large or not a settings
 * text gives the defaults. After a damaged load only SaveChosenSettings or ResetSettings may
 * write, while SaveSettings refuses. Tests run on a temporary tree with the real file system or
 * with a FaultyFileSystem that fails chosen reads and writes.
 */
#include "storage/app_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/encrypt_class.h"
#include "support/faulty_file_system.h"
#include "support/temp_tree.h"

namespace bw {
namespace {

// The record every key reads as when the file does not have it.
AppSettingsRecord AllMissing() {
  // Flags read as true, numbers as -1 and LOGPATH as the text "-1"; a settings group with no keys
  // loads as exactly this record.
  AppSettingsRecord r;
  r.CHECKDOUBLE = r.INCNULL = r.INCROOT = r.AUTOCHECK = r.POPUPSUM = r.RUNSYNC = r.TRAY =
      r.EXCLUDE = r.PROWIN = r.LOGGING = r.SHOWLOG = r.LOCALLOG = true;
  r.TIMEINTERVAL = -1;
  r.SUMTIMEOUT = -1;
  r.LOGPATH = "-1";
  return r;
}

// Every field away from its default.
AppSettingsRecord NonDefault() {
  // SUMTIMEOUT is negative, and LOGPATH holds spaces, an ampersand, a hash and non-ASCII letters,
  // so a round trip shows that awkward text survives the tags and the cipher.
  AppSettingsRecord r;
  r.CHECKDOUBLE = false;
  r.INCNULL = false;
  r.INCROOT = true;
  r.AUTOCHECK = false;
  r.TIMEINTERVAL = 45;
  r.POPUPSUM = false;
  r.SUMTIMEOUT = -7;
  r.RUNSYNC = true;
  r.TRAY = false;
  r.EXCLUDE = true;
  r.PROWIN = false;
  r.LOGGING = true;
  r.SHOWLOG = true;
  r.LOGPATH = "/srv/logs & reports/Grüße #1/";
  r.LOCALLOG = true;
  return r;
}

// The recent-file values in list order.
std::vector<std::string> Recent(const SettingsStore& store) {
  std::vector<std::string> out;
  for (const auto& e : store.RecentFiles().getFileList()) out.push_back(e->Value);
  return out;
}

// Uses the key the store uses, as the file comparison below confirms, so a test can build a file
// by hand or read one back as plain text.
std::string Encipher(const std::string& plain) {
  EncryptClass cipher;
  return cipher.EncodeString(plain, "QXJ");
}

std::string Decipher(const std::string& stored) {
  EncryptClass cipher;
  return cipher.DecodeString(stored, "QXJ");
}

class AppSettingsTest : public testing::Test {
 protected:
  // Members are initialised in declaration order: path_ needs tree_, and store_ needs path_.
  test::TempTree tree_;
  std::string path_ = tree_.Path("setting.ini");
  SettingsStore store_{path_, RealFileSystem()};
};

TEST_F(AppSettingsTest, DefaultPlainTextIsExact) {
  // The exact plain text: CRLF after each line, keys in write order rather than record order,
  // flags as 1 or 0 except LOCALLOG as False, a blank line between the groups, and an empty
  // MRULIST.
  const std::string expected =
      "<SETTINGS>\r\n"
      "<AUTOCHECK>1</AUTOCHECK>\r\n"
      "<CHECKDOUBLE>1</CHECKDOUBLE>\r\n"
      "<INCNULL>1</INCNULL>\r\n"
      "<INCROOT>0</INCROOT>\r\n"
      "<POPUPSUM>1</POPUPSUM>\r\n"
      "<SUMTIMEOUT>5</SUMTIMEOUT>\r\n"
      "<TIMEINTERVAL>10</TIMEINTERVAL>\r\n"
      "<RUNSYNC>0</RUNSYNC>\r\n"
      "<PROWIN>1</PROWIN>\r\n"
      "<LOGGING>0</LOGGING>\r\n"
      "<TRAY>1</TRAY>\r\n"
      "<EXCLUDE>0</EXCLUDE>\r\n"
      "<SHOWLOG>0</SHOWLOG>\r\n"
      "<LOGPATH>" +
      tree_.root() +
      "/</LOGPATH>\r\n"
      "<LOCALLOG>False</LOCALLOG>\r\n"
      "</SETTINGS>\r\n"
      "\r\n"
      "<MRULIST>\r\n"
      "</MRULIST>";
  // LOGPATH defaults to the settings file's folder with a trailing separator, here the temporary
  // root.
  EXPECT_EQ(store_.SettingsToPlainText(store_.Defaults()), expected);
  EXPECT_EQ(store_.AppSettings(), store_.Defaults()) << "the record starts at the defaults";

  // ResetSettings writes this same text, enciphered.
  ASSERT_TRUE(store_.ResetSettings());
  EXPECT_EQ(Decipher(tree_.Read("setting.ini")), expected);
}

TEST_F(AppSettingsTest, FileOnDiskIsTheEncipheredTextInBase64LinesOf68) {
  store_.RecentFiles().AddFile("/home/u/projects/a.bwp");
  const AppSettingsRecord record = NonDefault();
  ASSERT_TRUE(store_.SaveSettings(record));
  const std::string stored = tree_.Read("setting.ini");
  // The file is exactly the enciphered plain text, which is also what SettingsToText returns.
  EXPECT_EQ(stored, Encipher(store_.SettingsToPlainText(record)));
  EXPECT_EQ(stored, store_.SettingsToText(record));

  std::vector<std::string> lines;
  // Splits on CRLF. When no CRLF is left, substr with npos takes the rest, which becomes the last
  // piece.
  for (size_t pos = 0;;) {
    const size_t end = stored.find("\r\n", pos);
    lines.push_back(stored.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 2;
  }
  // More than two lines, so the width check covers several full lines; only the last may be
  // shorter.
  ASSERT_GT(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 68u) << i;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789+/="),
              std::string::npos);
  }
}

TEST_F(AppSettingsTest, SavedSettingsAndRecentFilesReadBackInOrder) {
  const std::vector<std::string> files = {"/p/c.bwp", "/p/B with space.bwp", "/p/a.bwp"};
  for (const auto& f : files) store_.RecentFiles().AddFile(f);
  ASSERT_TRUE(store_.SaveSettings(NonDefault()));

  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), NonDefault());
  EXPECT_EQ(fresh.AppSettings(), NonDefault());
  EXPECT_EQ(Recent(fresh), files);
  // Files() still reads 5 after loading.
  EXPECT_EQ(fresh.RecentFiles().Files(), 5);
}

TEST_F(AppSettingsTest, OnlyTheFirstSixRecentFilesAreWritten) {
  // With Files set to 5, seven files are added and six are still written, oldest first; the
  // seventh is left out, so six is the cap on writing.
  store_.RecentFiles().Files(5);
  for (int i = 1; i <= 7; ++i) store_.RecentFiles().AddFile("/p/" + std::to_string(i) + ".bwp");
  const std::string plain = store_.SettingsToPlainText(store_.Defaults());
  // /p/6.bwp must be the last entry, right before the group's end tag.
  EXPECT_NE(plain.find("<FILE>/p/6.bwp</FILE>\r\n</MRULIST>"), std::string::npos);
  EXPECT_EQ(plain.find("/p/7.bwp"), std::string::npos);

  ASSERT_TRUE(store_.SaveSettings(store_.Defaults()));
  SettingsStore fresh(path_, RealFileSystem());
  fresh.LoadSettings();
  EXPECT_EQ(Recent(fresh), (std::vector<std::string>{"/p/1.bwp", "/p/2.bwp", "/p/3.bwp", "/p/4.bwp",
                                                     "/p/5.bwp", "/p/6.bwp"}));
}

TEST_F(AppSettingsTest, ResetWritesDefaultsAndKeepsTheRecentFiles) {
  store_.RecentFiles().AddFile("/p/one.bwp");
  store_.RecentFiles().AddFile("/p/two.bwp");
  ASSERT_TRUE(store_.SaveSettings(NonDefault()));
  store_.LoadSettings();

  // Reset writes the default settings but keeps the recent list on disk.
  ASSERT_TRUE(store_.ResetSettings());
  EXPECT_EQ(store_.AppSettings(), NonDefault()) << "only LoadSettings changes the record";
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), fresh.Defaults());
  EXPECT_EQ(Recent(fresh), (std::vector<std::string>{"/p/one.bwp", "/p/two.bwp"}));
}

// Values as other writers (or hand edits) leave them, read through the whole loader.
TEST_F(AppSettingsTest, StoredValuesConvertLikeTheFirstVersionsReader) {
  // Each row is one stored text for one key and the value it loads as. Flags: True, False, 1 and 0
  // in any letter case, and any number after trimming spaces, with nonzero as true; anything else
  // acts like a missing key and reads true. Numbers: integers from INT32_MIN up to
  // kMaxTimeInterval, halves rounded to the even neighbour, True as -1 and False as 0; all else,
  // overflow included, reads -1.
  struct Case {
    const char* key;
    const char* value;
    bool flag;       // for boolean keys
    int32_t number;  // for TIMEINTERVAL
  } cases[] = {
      {"LOCALLOG", "True", true, 0},
      {"LOCALLOG", "1", true, 0},
      {"LOCALLOG", "False", false, 0},
      {"LOCALLOG", "fAlSe", false, 0},
      {"LOCALLOG", "0", false, 0},
      {"TRAY", "-1", true, 0},
      {"TRAY", "2", true, 0},
      {"TRAY", "TRUE", true, 0},
      {"TRAY", " 0 ", false, 0},
      {"TRAY", "0.0", false, 0},
      {"TRAY", "0.5", true, 0},
      {"TRAY", "yes", true, 0},  // not a value: as missing
      {"TRAY", "", true, 0},
      {"TRAY", "1e", true, 0},
      {"TIMEINTERVAL", "15", false, 15},
      {"TIMEINTERVAL", "-3", false, -3},
      {"TIMEINTERVAL", "0", false, 0},
      {"TIMEINTERVAL", "007", false, 7},
      {"TIMEINTERVAL", "35791394", false, kMaxTimeInterval},
      {"TIMEINTERVAL", "35791395", false, -1},  // more than the timer counts: as missing
      {"TIMEINTERVAL", "2147483647", false, -1},
      {"TIMEINTERVAL", "-2147483648", false, INT32_MIN},
      {"TIMEINTERVAL", "2147483648", false, -1},  // out of range: as missing
      {"TIMEINTERVAL", "99999999999999999999", false, -1},
      {"TIMEINTERVAL", "2.5", false, 2},  // rounded half to even
      {"TIMEINTERVAL", "3.5", false, 4},
      {"TIMEINTERVAL", "2.51", false, 3},
      {"TIMEINTERVAL", "True", false, -1},
      {"TIMEINTERVAL", "False", false, 0},
      {"TIMEINTERVAL", "ten", false, -1},
      {"TIMEINTERVAL", "", false, -1},
      {"TIMEINTERVAL", "12abc", false, -1},
  };
  for (const auto& c : cases) {
    const std::string key = c.key;
    // A minimal text with only this one key in the settings group and no recent list.
    const std::string plain =
        "<SETTINGS>\r\n<" + key + ">" + c.value + "</" + key + ">\r\n</SETTINGS>\r\n";
    const AppSettingsRecord r = store_.LoadSettingsFromPlainText(plain);
    SCOPED_TRACE(key + "=\"" + c.value + "\"");
    // A value that fails to convert does not mark the file damaged.
    EXPECT_EQ(store_.FileState(), SettingsFileState::Read);
    if (key == "LOCALLOG") {
      EXPECT_EQ(r.LOCALLOG, c.flag);
    }
    if (key == "TRAY") {
      EXPECT_EQ(r.TRAY, c.flag);
    }
    if (key == "TIMEINTERVAL") {
      EXPECT_EQ(r.TIMEINTERVAL, c.number);
    }
    // The other keys are missing in this text.
    EXPECT_EQ(r.SUMTIMEOUT, -1);
    EXPECT_EQ(r.LOGPATH, "-1");
    EXPECT_TRUE(r.INCROOT);
  }
}

TEST_F(AppSettingsTest, AKeyMissingFromTheFileReadsAsMissing) {
  std::string plain = store_.SettingsToPlainText(NonDefault());
  const size_t line = plain.find("<TIMEINTERVAL>");
  // find gives the start of the line's CRLF, so +2 erases the whole TIMEINTERVAL line including
  // its end.
  plain.erase(line, plain.find("\r\n", line) + 2 - line);
  tree_.Write("setting.ini", Encipher(plain));

  AppSettingsRecord expected = NonDefault();
  expected.TIMEINTERVAL = -1;
  // Only the missing key falls back to -1; every other field keeps its saved value.
  EXPECT_EQ(store_.LoadSettings(), expected);
}

TEST_F(AppSettingsTest, LineEndsOtherWritersUseReadTheSame) {
  store_.RecentFiles().AddFile("/p/a.bwp");
  store_.RecentFiles().AddFile("/p/b.bwp");
  std::string plain = store_.SettingsToPlainText(NonDefault());
  std::string lf_only;
  // Drops every CR to make an LF-only text; the other text keeps CRLF and adds a trailing blank
  // line.
  for (char c : plain) {
    if (c != '\r') lf_only += c;
  }
  const std::string texts[] = {plain + "\r\n", lf_only};
  for (const std::string& text : texts) {
    // A fresh store per text, so the recent list from one reading cannot show up in the next.
    SettingsStore other(path_, RealFileSystem());
    EXPECT_EQ(other.LoadSettingsFromText(Encipher(text)), NonDefault());
    EXPECT_EQ(Recent(other), (std::vector<std::string>{"/p/a.bwp", "/p/b.bwp"}));
  }
}

// A file that does not decipher to the settings layout gives the defaults, never the "all keys
// missing" record (which turns logging, RUNSYNC and AUTOCHECK on), and only an explicit choice
// replaces it.
TEST_F(AppSettingsTest, DamagedFilesGiveTheDefaultsAndAreOnlyReplacedByChoice) {
  // 3000 seeded noise bytes, each from the low eight bits of one draw.
  std::mt19937 random(1234);
  std::string noise;
  for (int i = 0; i < 3000; ++i) noise += static_cast<char>(random() & 0xFF);
  store_.RecentFiles().AddFile("/p/a.bwp");
  const std::string plain = store_.SettingsToPlainText(NonDefault());
  const std::string good = Encipher(plain);
  // Cut where the recent list has begun but not ended (the armour grows by 4/3, plus line breaks).
  const std::string in_recent_list = Encipher(plain.substr(0, plain.size() - 14));
  ASSERT_NE(Decipher(in_recent_list).find("<MRULIST>\r\n<FILE>/p/a"), std::string::npos);
  // Each row is a file content that must be refused. The last one pads a good file with newlines
  // to one byte over kMaxSettingsFileBytes.
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"noise", noise},
      // A settings text someone saved without enciphering it.
      {"not enciphered", plain},
      // Base64 of the right shape, but not of a settings text.
      {"Base64 of something else", EncryptClass::EncodeStr64(noise, 68)},
      {"cut inside the settings", good.substr(0, good.size() / 3)},
      {"cut inside the recent list", in_recent_list},
      {"cut three bytes short", good.substr(0, good.size() - 3)},
      {"a project file named by mistake", "<PROJECT>\r\n<PATH>/data</PATH>\r\n</PROJECT>\r\n"},
      {"one byte too large", good + std::string(kMaxSettingsFileBytes + 1 - good.size(), '\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Write("setting.ini", c.content);
    SettingsStore store(path_, RealFileSystem());
    // A stale recent entry in memory must be cleared by the damaged load.
    store.RecentFiles().AddFile("/stale.bwp");
    EXPECT_EQ(store.LoadSettings(), store.Defaults());
    EXPECT_EQ(store.FileState(), SettingsFileState::Damaged);
    EXPECT_TRUE(Recent(store).empty());
    EXPECT_FALSE(store.SaveSettings(store.AppSettings())) << "an incidental save is refused";
    EXPECT_EQ(tree_.Read("setting.ini"), c.content) << "loading and refused saves never write";

    // SaveChosenSettings is the explicit choice that may overwrite a damaged file. It also sets
    // the state back to Read, after which ordinary saves work again.
    ASSERT_TRUE(store.SaveChosenSettings(NonDefault()));
    EXPECT_EQ(store.FileState(), SettingsFileState::Read);
    EXPECT_TRUE(store.SaveSettings(NonDefault())) << "the file holds settings again";
    SettingsStore fresh(path_, RealFileSystem());
    EXPECT_EQ(fresh.LoadSettings(), NonDefault());

    // The damaged content is put back and reloaded, so ResetSettings is checked as the other
    // allowed way to replace it.
    tree_.Write("setting.ini", c.content);
    store.LoadSettings();
    ASSERT_TRUE(store.ResetSettings());
    EXPECT_EQ(fresh.LoadSettings(), fresh.Defaults());
  }
}

// The size is taken before anything is read: a huge file costs no reading at all, and a file of
// exactly the limit is still read.
TEST_F(AppSettingsTest, TheSizeLimitIsCheckedBeforeReading) {
  // during_read fires when file contents are read, so read stays false unless the store actually
  // reads the file.
  test::FaultyFileSystem fs;
  bool read = false;
  fs.during_read = [&read](const std::string&) { read = true; };
  SettingsStore store(path_, fs);

  tree_.Write("setting.ini", "");
  // 100 << 20 is 100 MiB, far over the limit.
  std::filesystem::resize_file(path_, 100 << 20);  // sparse: no time spent writing it
  EXPECT_EQ(store.LoadSettings(), store.Defaults());
  EXPECT_EQ(store.FileState(), SettingsFileState::Damaged);
  EXPECT_FALSE(read);

  // Line breaks in the armour do not change what it deciphers to.
  const std::string good = store_.SettingsToText(NonDefault());
  // Newline padding brings the file to exactly kMaxSettingsFileBytes, the largest size that is
  // still read.
  tree_.Write("setting.ini", good + std::string(kMaxSettingsFileBytes - good.size(), '\n'));
  EXPECT_EQ(store.LoadSettings(), NonDefault());
  EXPECT_EQ(store.FileState(), SettingsFileState::Read);
  EXPECT_TRUE(read);
}

TEST_F(AppSettingsTest, MissingOrUnreadableFilesGiveTheDefaults) {
  // No file at all gives the Missing state and the defaults.
  SettingsStore missing(tree_.Path("no-such.ini"), RealFileSystem());
  EXPECT_EQ(missing.LoadSettings(), missing.Defaults());
  EXPECT_EQ(missing.FileState(), SettingsFileState::Missing);

  ASSERT_TRUE(store_.SaveSettings(NonDefault()));
  test::FaultyFileSystem faulty;
  // A file that exists but fails to read gives Unreadable and a non-empty FileProblem text.
  faulty.unreadable.insert(path_);
  SettingsStore unreadable(path_, faulty);
  EXPECT_EQ(unreadable.LoadSettings(), unreadable.Defaults());
  EXPECT_EQ(unreadable.FileState(), SettingsFileState::Unreadable);
  EXPECT_FALSE(unreadable.FileProblem().empty());

  // A folder at the settings path is refused before reading, with this fixed problem text.
  tree_.MakeFolder("folder.ini");
  SettingsStore folder(tree_.Path("folder.ini"), RealFileSystem());
  EXPECT_EQ(folder.LoadSettings(), folder.Defaults());
  EXPECT_EQ(folder.FileState(), SettingsFileState::Unreadable);
  EXPECT_EQ(folder.FileProblem(), "not a regular file");
}

// Files earlier versions wrote, and what other writers leave: intact, so read with the first
// version's rule for a key the file lacks (-1: on, -1, "-1").
TEST_F(AppSettingsTest, IntactOlderFilesAreRead) {
  store_.RecentFiles().AddFile("/p/a.bwp");
  const std::string plain = store_.SettingsToPlainText(NonDefault());
  // The same file without its LOCALLOG line, as a file written before that key existed would look;
  // the key then loads as true.
  std::string without_key = plain;
  const size_t line = without_key.find("<LOCALLOG>");
  without_key.erase(line, without_key.find("\r\n", line) + 2 - line);
  AppSettingsRecord older = NonDefault();
  older.LOCALLOG = true;
  // Each row is an intact older layout: a missing key, no MRULIST group, or a settings group with
  // no keys, which loads as AllMissing. Intact files get state Read, so an ordinary save is
  // allowed afterwards.
  const struct {
    const char* name;
    std::string plain;
    AppSettingsRecord expected;
    size_t recent;
  } cases[] = {
      {"a key the file does not have yet", without_key, older, 1},
      {"no recent list at all", plain.substr(0, plain.find("<MRULIST>")), NonDefault(), 0},
      {"an empty settings group", "<SETTINGS>\r\n</SETTINGS>", AllMissing(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Write("setting.ini", Encipher(c.plain));
    SettingsStore store(path_, RealFileSystem());
    EXPECT_EQ(store.LoadSettings(), c.expected);
    EXPECT_EQ(store.FileState(), SettingsFileState::Read);
    EXPECT_EQ(Recent(store).size(), c.recent);
    EXPECT_TRUE(store.SaveSettings(store.AppSettings()));
  }
}

TEST_F(AppSettingsTest, RecentListWithoutMrulistOrWithEmptyEntries) {
  // With no MRULIST group, the stale in-memory entry is cleared and the count setting stays at 5.
  store_.RecentFiles().AddFile("/stale.bwp");
  store_.LoadSettingsFromPlainText("<SETTINGS>\r\n<TRAY>0</TRAY>\r\n</SETTINGS>");
  EXPECT_TRUE(Recent(store_).empty());
  EXPECT_EQ(store_.RecentFiles().Files(), 5);

  // Empty FILE entries are skipped and a repeated path is kept only once.
  store_.LoadSettingsFromPlainText(
      "<SETTINGS>\r\n</SETTINGS>\r\n<MRULIST>\r\n<FILE>/a.bwp</FILE>\r\n<FILE></FILE>\r\n<FILE>/"
      "a.bwp</FILE>\r\n"
      "<FILE>/b.bwp</FILE>\r\n</MRULIST>");
  EXPECT_EQ(Recent(store_), (std::vector<std::string>{"/a.bwp", "/b.bwp"}));
}

TEST_F(AppSettingsTest, FailedWriteReturnsFalseAndChangesNothing) {
  store_.RecentFiles().AddFile("/p/a.bwp");
  ASSERT_TRUE(store_.SaveSettings(NonDefault()));
  const AppSettingsRecord loaded = store_.LoadSettings();
  const std::string before = tree_.Read("setting.ini");

  test::FaultyFileSystem faulty;
  faulty.failing_writes.insert(path_);
  SettingsStore failing(path_, faulty);
  // The failing store loads the real file, so its record holds the saved settings before the
  // failed saves.
  failing.LoadSettings();
  EXPECT_FALSE(failing.SaveSettings(failing.Defaults()));
  EXPECT_FALSE(failing.ResetSettings());
  // A failed save or reset leaves both the in-memory record and the file's bytes as they were.
  EXPECT_EQ(failing.AppSettings(), loaded);
  EXPECT_EQ(tree_.Read("setting.ini"), before);

  // The folder does not exist, so reset fails and the record stays at the defaults it started
  // with.
  SettingsStore nowhere(tree_.Path("no-such-folder/setting.ini"), RealFileSystem());
  EXPECT_FALSE(nowhere.ResetSettings());
  EXPECT_EQ(nowhere.AppSettings(), nowhere.Defaults());
}

TEST_F(AppSettingsTest, EnsureSettingsFileWritesDefaultsOnlyWhenTheFileCannotBeOpened) {
  // Missing: created with the defaults.
  ASSERT_TRUE(store_.EnsureSettingsFile());
  // The created file deciphers to the default text.
  EXPECT_EQ(Decipher(tree_.Read("setting.ini")), store_.SettingsToPlainText(store_.Defaults()));

  // Present, even empty: left as it is.
  for (const std::string& content : {std::string(), store_.SettingsToText(NonDefault())}) {
    tree_.Write("setting.ini", content);
    EXPECT_TRUE(store_.EnsureSettingsFile());
    EXPECT_EQ(tree_.Read("setting.ini"), content);
  }

  // Unreadable: replaced, keeping the recent list held in memory.
  test::FaultyFileSystem faulty;
  faulty.unreadable.insert(path_);
  SettingsStore store(path_, faulty);
  // The recent entry held in memory is written into the replacement file.
  store.RecentFiles().AddFile("/p/kept.bwp");
  EXPECT_TRUE(store.EnsureSettingsFile());
  SettingsStore fresh(path_, RealFileSystem());
  EXPECT_EQ(fresh.LoadSettings(), fresh.Defaults());
  EXPECT_EQ(Recent(fresh), std::vector<std::string>{"/p/kept.bwp"});

  SettingsStore nowhere(tree_.Path("no-such-folder/setting.ini"), RealFileSystem());
  // With no folder to write in, EnsureSettingsFile reports failure.
  EXPECT_FALSE(nowhere.EnsureSettingsFile());
}

TEST(AppSettingsDefaults, LogFolderIsTheSettingsFilesFolder) {
  // LOGPATH is the folder part of the settings path with its trailing separator; a bare file name
  // gives ./.
  EXPECT_EQ(DefaultAppSettings("/opt/brindlewick/setting.ini").LOGPATH, "/opt/brindlewick/");
  EXPECT_EQ(DefaultAppSettings("/setting.ini").LOGPATH, "/");
  EXPECT_EQ(DefaultAppSettings("setting.ini").LOGPATH, "./");
}

TEST(AppSettingsKeys, LookupIgnoresLetterCaseAndKnowsOnlyTheFifteenKeys) {
  ASSERT_EQ(SettingFieldsInWriteOrder().size(), 15u);
  for (const SettingField& field : SettingFieldsInWriteOrder()) {
    std::string lower;
    // Subtracting 'A' and adding 'a' lower-cases capital letters only, and the key texts in the
    // default file are all capitals.
    for (char c : field.key) lower += static_cast<char>(c - 'A' + 'a');
    ASSERT_NE(FindSettingField(lower), nullptr) << lower;
    EXPECT_EQ(FindSettingField(lower)->key, field.key);
  }
  // MRULIST is a group, not a field, and a trailing space is not trimmed, so neither lookup finds
  // anything.
  EXPECT_EQ(FindSettingField("MRULIST"), nullptr);
  EXPECT_EQ(FindSettingField("TIMEINTERVAL "), nullptr);
}

TEST(AppSettingsText, OnlyTextsWithASettingsGroupCountAsSettings) {
  SettingsStore store("/nowhere/setting.ini", RealFileSystem());
  // A text counts as settings only with both SETTINGS tags, in any letter case. An MRULIST group
  // may follow, but once begun it must be closed.
  EXPECT_TRUE(SettingsStore::IsSettingsText(store.SettingsToPlainText(store.Defaults())));
  EXPECT_TRUE(SettingsStore::IsSettingsText("<settings>\r\n</settings>"));
  EXPECT_FALSE(SettingsStore::IsSettingsText(""));
  EXPECT_FALSE(SettingsStore::IsSettingsText("<MRULIST>\r\n</MRULIST>"));
  EXPECT_FALSE(SettingsStore::IsSettingsText("<SETTINGS>\r\n<TRAY>1</TRAY>"));
  EXPECT_TRUE(
      SettingsStore::IsSettingsText("<SETTINGS>\r\n</SETTINGS>\r\n<MRULIST>\r\n</MRULIST>"));
  EXPECT_FALSE(SettingsStore::IsSettingsText("<SETTINGS>\r\n</SETTINGS>\r\n<MRULIST>\r\n<FILE>/a"));
}

}  // namespace
}  // namespace bw

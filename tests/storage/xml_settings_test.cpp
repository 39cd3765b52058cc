/*
 * Exercises the settings document, which holds tagged groups such as <NAME>\r\n...\r\n</NAME> as
 * plain text. GetBlock and GetBlockAnyCase return a group's content trimmed and case-folded,
 * GroupText returns it exactly, GetSetting and ExtractBlock read elements inside the first
 * matching group, and SplitBlock turns content into key/value pairs. Writers rebuild the text:
 * InsertGroup replaces a group and moves it to the end, SaveSetting sets one key, and UpdateRecent
 * maintains the recent-file group and saves. A default-constructed document lives only in memory,
 * while one built on clsApi reads and writes the file named by SetFileName.
 */
#include "storage/xml_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace bw {
namespace {

using Files = std::map<std::string, std::string>;

using Strings = std::vector<std::string>;

// Builds a document from text alone, so each case depends only on the given text.
XML_Settings Doc(const std::string& text) {
  XML_Settings doc;
  doc.SetContents(text);
  return doc;
}

// Flattens a collection into ordered key/value pairs so a whole result compares in one assertion.
std::vector<std::pair<std::string, std::string>> Pairs(const ValueCollection& c) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& item : c) out.emplace_back(item->Key, item->Value);
  return out;
}

TEST(XmlSettingsGetBlock, ContentShapeAndLetterCase) {
  struct Case {
    const char* what;
    std::string doc;
    std::string name;
    bool ignore_case;
    std::string expected;
  };
  // GetBlock takes the text between the first opening tag and the next closing tag and drops its
  // first and last character. For <A>xyz</A> the inner xyz gives y, and the canonical
  // \r\na|1\r\nb|2\r\n gives \na|1\r\nb|2\r. Two or fewer inner characters give an empty string.
  // Ignoring case also finds lower-case tags and upper-cases the content, leaving bytes beyond
  // ASCII alone.
  const Case cases[] = {
      {"canonical block gives LF + lines + CR", "<FILES>\r\na|1\r\nb|2\r\n</FILES>", "FILES", false,
       "\na|1\r\nb|2\r"},
      {"ignoring case upper-cases the content",
       "<PROJECT>\r\n<PATH>/Home/Data</PATH>\r\n</PROJECT>", "PROJECT", true,
       "\n<PATH>/HOME/DATA</PATH>\r"},
      {"case kept otherwise", "<PROJECT>\r\n<PATH>/Home/Data</PATH>\r\n</PROJECT>", "PROJECT",
       false, "\n<PATH>/Home/Data</PATH>\r"},
      {"lower-case tags found when ignoring case", "<project>\r\n<path>/Home</path>\r\n</project>",
       "PROJECT", true, "\n<PATH>/HOME</PATH>\r"},
      {"lower-case tags not found otherwise", "<files>\r\na|1\r\n</files>", "FILES", false, ""},
      {"name is upper-cased to build the tags", "<FILES>\r\na|1\r\n</FILES>", "files", false,
       "\na|1\r"},
      {"empty canonical block", "<FILES>\r\n</FILES>", "FILES", false, ""},
      {"empty block on one line", "<FILES></FILES>", "FILES", false, ""},
      {"two inner characters", "<A>xy</A>", "A", false, ""},
      {"three inner characters", "<A>xyz</A>", "A", false, "y"},
      {"only the first group counts", "<A>\r\n1\r\n</A>\r\n<A>\r\n2\r\n</A>", "A", false, "\n1\r"},
      {"block after other text", "x<A>\r\nv\r\n</A>", "A", false, "\nv\r"},
      {"missing group", "<B>\r\nv\r\n</B>", "A", true, ""},
      {"opening tag without closing tag", "<FILES>\r\na|1\r\n", "FILES", false, ""},
      {"closing tag only before the opening tag", "</A>\r\n<A>\r\nx\r\n", "A", true, ""},
      {"bytes beyond ASCII keep their value", "<P>\r\n/d/\xC3\xA9t\xC3\xA9\r\n</P>", "P", true,
       "\n/D/\xC3\xA9T\xC3\xA9\r"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(Doc(tc.doc).GetBlock(tc.name, tc.ignore_case), tc.expected);
  }
}

// Readers that must tell a group cut short from an empty one get the text between the tags as
// it is, and whether the group was begun at all.
TEST(XmlSettingsGroupText, ExactTextMissingOrNotClosed) {
  struct Case {
    const char* what;
    std::string doc;
    bool ignore_case;
    std::optional<std::string> text;
    bool opened;
  };
  // Unlike GetBlock, nothing is trimmed or upper-cased. A missing group and a group whose closing
  // tag never follows both give no text, and only HasOpeningTag tells them apart.
  const Case cases[] = {
      {"canonical block, nothing dropped", "<FILES>\r\na|1\r\n</FILES>", false, "\r\na|1\r\n",
       true},
      {"empty canonical block", "<FILES>\r\n</FILES>", false, "\r\n", true},
      {"empty block on one line", "<FILES></FILES>", false, "", true},
      {"case kept", "<FILES>\r\nA|1\r\n</FILES>", true, "\r\nA|1\r\n", true},
      {"lower-case tags when ignoring case", "<files>\r\n</files>", true, "\r\n", true},
      {"lower-case tags otherwise", "<files>\r\n</files>", false, std::nullopt, false},
      {"not closed", "<FILES>\r\na|1\r\n</FIL", false, std::nullopt, true},
      {"closing tag only before the opening tag", "</FILES>\r\n<FILES>\r\n", false, std::nullopt,
       true},
      {"missing", "<PROJECT>\r\n</PROJECT>", false, std::nullopt, false},
      {"empty document", "", true, std::nullopt, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    const XML_Settings doc = Doc(tc.doc);
    const auto text = doc.GroupText("FILES", tc.ignore_case);
    // Copies the returned text into an optional string, so presence and content are checked
    // together.
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt, tc.text);
    EXPECT_EQ(doc.HasOpeningTag("FILES", tc.ignore_case), tc.opened);
  }
}

TEST(XmlSettingsGetBlock, AnyCaseUpperCasesTagsButNotValues) {
  const XML_Settings doc =
      Doc("<project>\r\n<path>/Home/Data</Path>\r\n<PRONAME>a<b</PRONAME>\r\n</Project>");
  // Tag names come back upper-cased while values keep their case. A < inside a value reads as a
  // tag start, however, so a<b becomes a<B.
  EXPECT_EQ(doc.GetBlockAnyCase("PROJECT"),
            "\n<PATH>/Home/Data</PATH>\r\n<PRONAME>a<B</PRONAME>\r");
  EXPECT_EQ(Pairs(XML_Settings::SplitBlock(doc.GetBlockAnyCase("PROJECT"))),
            (std::vector<std::pair<std::string, std::string>>{{"PATH", "/Home/Data"},
                                                              {"PRONAME", "a<B"}}));
  // The case-kept lookup needs exact upper-case tags, which this document lacks.
  EXPECT_EQ(doc.GetBlock("PROJECT", false), "");
  EXPECT_EQ(doc.GetBlockAnyCase("SYNC"), "");
}

TEST(XmlSettingsGetBlock, LargeFileListComesBackWhole) {
  std::string lines;
  // Twenty thousand lines of roughly 27 bytes each build a block of about half a megabyte.
  for (int i = 0; i < 20000; ++i) lines += "/Data/f" + std::to_string(i) + "|12|2026|1A2B\r\n";
  XML_Settings doc =
      Doc("<PROJECT>\r\n<PATH>/Data</PATH>\r\n</PROJECT>\r\n<FILES>\r\n" + lines + "</FILES>");
  EXPECT_EQ(doc.GetBlock("PROJECT", true), "\n<PATH>/DATA</PATH>\r");
  // The inner text is \r\n plus the lines. Dropping its first and last character leaves \n plus
  // the lines without their final \n.
  EXPECT_EQ(doc.GetBlock("FILES", false), "\n" + lines.substr(0, lines.size() - 1));
  // Asking again after a change must see the new text, not an earlier one.
  doc.SetContents("<project>\r\n<PATH>/Other</PATH>\r\n</project>");
  // After SetContents the group is found in its new lower-case spelling, and FILES no longer
  // exists.
  EXPECT_EQ(doc.GetBlock("PROJECT", true), "\n<PATH>/OTHER</PATH>\r");
  EXPECT_EQ(doc.GetBlock("FILES", false), "");
}

TEST(XmlSettingsGetSetting, GroupInAnyCaseKeyOnlyInUpperCase) {
  struct Case {
    const char* what;
    std::string doc;
    std::string key;
    std::string expected;
  };
  // The group is found in any letter case and the key argument is upper-cased, but the key tag
  // inside must be upper case. An empty value is returned as it is. Any miss yields the default
  // -1, including a key found only in a later group of the same name or an unclosed tag.
  const Case cases[] = {
      {"lower-case group tag", "<settings>\r\n<TRAY>1</TRAY>\r\n</settings>", "TRAY", "1"},
      {"lower-case key tag", "<SETTINGS>\r\n<tray>1</tray>\r\n</SETTINGS>", "TRAY", "-1"},
      {"key asked in lower case", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>", "tray", "1"},
      {"empty value is not the default", "<SETTINGS>\r\n<TRAY></TRAY>\r\n</SETTINGS>", "TRAY", ""},
      {"value exact, case and blanks kept",
       "<settings>\r\n<LOGPATH> /Home/Logs </LOGPATH>\r\n</settings>", "LOGPATH", " /Home/Logs "},
      {"missing key", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>", "RUNSYNC", "-1"},
      {"missing group", "<OTHER>\r\n<TRAY>1</TRAY>\r\n</OTHER>", "TRAY", "-1"},
      {"key of a second group of the same name",
       "<SETTINGS>\r\n<A>1</A>\r\n</SETTINGS>\r\n<SETTINGS>\r\n<TRAY>0</TRAY>\r\n</SETTINGS>",
       "TRAY", "-1"},
      {"key outside the group is not used",
       "<TRAY>9</TRAY>\r\n<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>", "TRAY", "1"},
      {"key without closing tag", "<SETTINGS>\r\n<TRAY>1\r\n</SETTINGS>", "TRAY", "-1"},
      {"group without closing tag", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n", "TRAY", "-1"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(Doc(tc.doc).GetSetting("SETTINGS", tc.key, "-1"), tc.expected);
  }
}

TEST(XmlSettingsExtractBlock, ElementsDirectlyInsideTheFirstGroup) {
  struct Case {
    const char* what;
    std::string doc;
    std::string name;
    std::optional<Strings> expected;
  };
  // Only elements directly inside the first group are listed, with their values exact. Elements
  // need at least one character between them, so the second of two back-to-back elements is lost.
  // An element holding others comes back as its raw text, and element tags must be upper case even
  // when the group tag is not.
  const Case cases[] = {
      {"two elements on separate lines",
       "<MRULIST>\r\n<FILE>/a.wfp</FILE>\r\n<FILE>/B.wfp</FILE>\r\n</MRULIST>", "MRULIST",
       Strings{"/a.wfp", "/B.wfp"}},
      {"back to back only the first", "<MRULIST>\r\n<FILE>/a</FILE><FILE>/b</FILE>\r\n</MRULIST>",
       "MRULIST", Strings{"/a"}},
      {"one character between is enough",
       "<MRULIST>\r\n<FILE>/a</FILE> <FILE>/b</FILE>\r\n</MRULIST>", "MRULIST",
       Strings{"/a", "/b"}},
      {"group in lower case, element tags must be upper case",
       "<mrulist>\r\n<file>/a</file>\r\n<FILE>/b</FILE>\r\n</mrulist>", "MRULIST", Strings{"/b"}},
      {"element holding elements is returned whole",
       "<G>\r\n<OUTER><FILE>x</FILE></OUTER>\r\n<FILE>y</FILE>\r\n</G>", "G",
       Strings{"<FILE>x</FILE>", "y"}},
      {"values are exact", "<G>\r\n<V> a b </V>\r\n<V></V>\r\n</G>", "G", Strings{" a b ", ""}},
      {"elements after the group are not taken",
       "<G>\r\n<V>1</V>\r\n</G>\r\n<V>2</V>\r\n<G>\r\n<V>3</V>\r\n</G>", "G", Strings{"1"}},
      {"empty group", "<MRULIST>\r\n</MRULIST>", "MRULIST", Strings{}},
      {"short group names do not count as their own element",
       "<AB>\r\n<X>1</X>\r\n<Y>2</Y>\r\n</AB>", "AB", Strings{"1", "2"}},
      {"one-letter group name", "<A>\r\n<X>1</X>\r\n</A>", "A", Strings{"1"}},
      {"missing group", "<OTHER>\r\n<FILE>/a</FILE>\r\n</OTHER>", "MRULIST", std::nullopt},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    XML_Settings doc = Doc(tc.doc);
    EXPECT_EQ(doc.ExtractBlock(tc.name), tc.expected);
    // MaxElements records the number of elements found, compared here with the expected count.
    EXPECT_EQ(doc.MaxElements(), tc.expected ? tc.expected->size() : 0u);
  }
}

TEST(XmlSettingsExtractBlock, MissingGroupLeavesMaxElementsAsItWas) {
  XML_Settings doc = Doc("<G>\r\n<V>1</V>\r\n<V>2</V>\r\n</G>");
  EXPECT_EQ(doc.MaxElements(), 0u);
  ASSERT_TRUE(doc.ExtractBlock("G"));
  EXPECT_EQ(doc.MaxElements(), 2u);
  // A missing group returns nothing and leaves the count from the previous extraction in place.
  EXPECT_EQ(doc.ExtractBlock("NONE"), std::nullopt);
  EXPECT_EQ(doc.MaxElements(), 2u);
}

TEST(XmlSettingsSplitBlock, PairsOfUpperCaseTagsInOrder) {
  using PairList = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::string text;
    PairList expected;
  };
  // SplitBlock reads the text as a run of upper-case <TAG>value</TAG> elements in order. A
  // repeated tag keeps its first value, and lower-case or unclosed elements and stray brackets are
  // passed over. Back-to-back elements lose the second, and a whole group comes back as one pair
  // holding its exact inner text.
  const Case cases[] = {
      {"content of a block",
       "\n<PATH>/HOME</PATH>\r\n<RUNNOW>1</RUNNOW>\r",
       {{"PATH", "/HOME"}, {"RUNNOW", "1"}}},
      {"repeated tag keeps the first", "<A>1</A>\r\n<A>2</A>", {{"A", "1"}}},
      {"lower-case tag is skipped", "<path>x</path>\r\n<B>y</B>", {{"B", "y"}}},
      {"lower-case tag name finds a later upper-case element",
       "<path>x</path>\r\n<PATH>y</PATH>",
       {{"PATH", "y"}}},
      {"whole block comes back as one pair",
       "<PROJECT>\r\n<PATH>x</PATH>\r\n</PROJECT>",
       {{"PROJECT", "\r\n<PATH>x</PATH>\r\n"}}},
      {"back to back only the first", "<A>1</A><B>2</B>", {{"A", "1"}}},
      {"element without closing tag is passed over", "<A>1\r\n<B>2</B>", {{"B", "2"}}},
      {"run of opening brackets", "<<<<B>2</B>", {{"B", "2"}}},
      {"brackets inside text", "a < b > c\r\n<B>2</B>", {{"B", "2"}}},
      {"bracket without closing bracket at the end", "<B>2</B>\r\n<C", {{"B", "2"}}},
      {"tag longer than any in the text", "<ABCDEFGHIJ\r\n<B>2</B>", {{"B", "2"}}},
      {"empty text", "", {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    EXPECT_EQ(Pairs(XML_Settings::SplitBlock(tc.text)), tc.expected);
  }
}

TEST(XmlSettingsRemoveEmptyLines, OnlyEmptyPiecesBetweenCrLfGo) {
  // Behaves as splitting at each \r\n, dropping empty pieces and joining the rest with \r\n. For
  // example, \r\nA\r\n\r\nB\r\n gives the pieces '', A, '', B, '' and so A\r\nB. Blank-looking
  // pieces and a lone \r or \n stay.
  const std::pair<std::string, std::string> cases[] = {
      {"\r\nA\r\n\r\nB\r\n", "A\r\nB"},
      {"", ""},
      {"\r\n\r\n", ""},
      {"A\r\n  \r\nB", "A\r\n  \r\nB"},
      {"A\n\nB", "A\n\nB"},
      {"A\r\r\n\nB", "A\r\r\n\nB"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(XML_Settings::RemoveEmptyLines(text), expected) << text;
  }
}

TEST(XmlSettingsInsertGroup, ReplacesTheFirstGroupAndMovesItToTheEnd) {
  struct Case {
    const char* what;
    std::string doc;
    std::string name;
    std::string value;
    std::string expected;
  };
  // The first group of the name, found in any case, is removed, and the value is appended as a new
  // group with upper-case tags, joined to the rest by \r\n. A value that already is the complete
  // group is used as it is, while one that merely contains the name is wrapped.
  const Case cases[] = {
      {"into an empty document", "", "SETTINGS", "<TRAY>1</TRAY>",
       "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>"},
      {"replaced and moved", "<A>\r\n1\r\n</A>\r\n<B>\r\n2\r\n</B>", "A", "3",
       "<B>\r\n2\r\n</B>\r\n<A>\r\n3\r\n</A>"},
      {"lower-case group replaced", "<a>\r\n1\r\n</a>\r\n<B>\r\n2\r\n</B>", "A", "3",
       "<B>\r\n2\r\n</B>\r\n<A>\r\n3\r\n</A>"},
      {"whole block is not wrapped again", "<B>\r\n2\r\n</B>", "A", "<A>\r\n3\r\n</A>",
       "<B>\r\n2\r\n</B>\r\n<A>\r\n3\r\n</A>"},
      {"a value that merely mentions the name is wrapped", "", "PROJECT",
       "<PATH>/data/PROJECT</PATH>", "<PROJECT>\r\n<PATH>/data/PROJECT</PATH>\r\n</PROJECT>"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    XML_Settings doc = Doc(tc.doc);
    doc.InsertGroup(tc.name, tc.value);
    EXPECT_EQ(doc.GetContents(), tc.expected);
  }
}

TEST(XmlSettingsSaveSetting, SetsOneValueAndKeepsTheOthers) {
  struct Case {
    const char* what;
    std::string doc;
    std::string key;
    std::string value;
    std::string expected;
  };
  // Adding a key rebuilds the group with upper-case tags. Replacing a value edits it and keeps the
  // tags as spelled, and it also moves the group behind the others.
  const Case cases[] = {
      {"group created", "", "TRAY", "1", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>"},
      {"key added", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>", "LOGGING", "0",
       "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n<LOGGING>0</LOGGING>\r\n</SETTINGS>"},
      {"value replaced", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n<LOGGING>1</LOGGING>\r\n</SETTINGS>",
       "TRAY", "0", "<SETTINGS>\r\n<TRAY>0</TRAY>\r\n<LOGGING>1</LOGGING>\r\n</SETTINGS>"},
      {"empty value replaced", "<SETTINGS>\r\n<TRAY></TRAY>\r\n</SETTINGS>", "TRAY", "5",
       "<SETTINGS>\r\n<TRAY>5</TRAY>\r\n</SETTINGS>"},
      {"group moves behind the others",
       "<A>\r\n1\r\n</A>\r\n<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>\r\n<B>\r\n2\r\n</B>",
       "TRAY", "0",
       "<A>\r\n1\r\n</A>\r\n<B>\r\n2\r\n</B>\r\n<SETTINGS>\r\n<TRAY>0</TRAY>\r\n</SETTINGS>"},
      {"key added to a lower-case group is not nested",
       "<settings>\r\n<TRAY>1</TRAY>\r\n</settings>", "LOGGING", "0",
       "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n<LOGGING>0</LOGGING>\r\n</SETTINGS>"},
      {"value replaced in a lower-case group", "<settings>\r\n<TRAY>1</TRAY>\r\n</settings>",
       "TRAY", "0", "<settings>\r\n<TRAY>0</TRAY>\r\n</settings>"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    XML_Settings doc = Doc(tc.doc);
    doc.SaveSetting("SETTINGS", tc.key, tc.value);
    EXPECT_EQ(doc.GetContents(), tc.expected);
    // Each written value must read back through GetSetting.
    EXPECT_EQ(doc.GetSetting("SETTINGS", tc.key, "-1"), tc.value);
  }
}

TEST(XmlSettingsAddNewValue, WrapsTheLinesWithoutTheOldGroupTags) {
  // Names are upper-cased for the tags. The existing group text is unwrapped, the new element is
  // appended, and the whole is wrapped again.
  EXPECT_EQ(XML_Settings::AddNewValue("settings", "tray", "1", ""),
            "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>");
  EXPECT_EQ(XML_Settings::AddNewValue("G", "B", "2", "<G>\r\n<A>1</A>\r\n</G>"),
            "<G>\r\n<A>1</A>\r\n<B>2</B>\r\n</G>");
}

TEST(XmlSettingsRecent, UpdateRecentPutsTheFileFirstAndSaves) {
  // File-backed document: each UpdateRecent writes the file, as the later read of setting.ini and
  // a fresh document both show.
  test::TempTree tree(Files{{"setting.ini", "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>\r\n"}});
  XML_Settings doc{clsApi(RealFileSystem())};
  doc.SetFileName(tree.Path("setting.ini"));
  // No recent-file group yet gives no list at all, unlike an empty group.
  EXPECT_EQ(doc.ExtractRecent(), std::nullopt);
  doc.UpdateRecent("/p/a.wfp");
  doc.UpdateRecent("/p/b.wfp");
  doc.UpdateRecent("/p/A.wfp");
  // Repeating a path moves it to the front without a second entry, and the two spellings of a.wfp
  // are kept apart here.
  doc.UpdateRecent("/p/a.wfp");
  const Strings expected{"/p/a.wfp", "/p/A.wfp", "/p/b.wfp"};
  EXPECT_EQ(doc.ExtractRecent(), expected);
  EXPECT_EQ(tree.Read("setting.ini"),
            "<SETTINGS>\r\n<TRAY>1</TRAY>\r\n</SETTINGS>\r\n<RECENTFILES>\r\n"
            "<FILE>/p/a.wfp</FILE>\r\n<FILE>/p/A.wfp</FILE>\r\n<FILE>/p/b.wfp</FILE>\r\n"
            "</RECENTFILES>");
  XML_Settings reread{clsApi(RealFileSystem())};
  reread.SetFileName(tree.Path("setting.ini"));
  EXPECT_EQ(reread.ExtractRecent(), expected);
}

TEST(XmlSettingsRecent, EmptyGroupGivesOneEmptyName) {
  // An empty group yields one empty name, whereas ExtractBlock gives an empty list for an empty
  // group.
  EXPECT_EQ(Doc("<RECENTFILES>\r\n</RECENTFILES>").ExtractRecent(), Strings{""});
}

TEST(XmlSettingsRecent, PathNamingTheGroupKeepsTheGroupIntact) {
  test::TempTree tree;
  XML_Settings doc{clsApi(RealFileSystem())};
  doc.SetFileName(tree.Path("setting.ini"));
  // A path containing the group name must not be taken for the group's own tags when the group is
  // rewritten.
  doc.UpdateRecent("/home/RECENTFILES/a.wfp");
  doc.UpdateRecent("/home/b.wfp");
  EXPECT_EQ(doc.ExtractRecent(), (Strings{"/home/b.wfp", "/home/RECENTFILES/a.wfp"}));
}

TEST(XmlSettingsFile, LoadAndSaveWithoutEmptyLines) {
  // The file starts with an empty line and has further empty lines between and after the groups.
  test::TempTree tree(Files{{"p.wfp", "\r\n<A>\r\n1\r\n</A>\r\n\r\n<B>\r\n2\r\n</B>\r\n"}});
  XML_Settings doc{clsApi(RealFileSystem())};
  doc.SetFileName(tree.Path("p.wfp"));
  EXPECT_EQ(doc.FileName(), tree.Path("p.wfp"));
  EXPECT_EQ(doc.GetBlock("B", false), "\n2\r");
  // Saving writes the text with every empty line removed.
  EXPECT_TRUE(doc.Save());
  EXPECT_EQ(tree.Read("p.wfp"), "<A>\r\n1\r\n</A>\r\n<B>\r\n2\r\n</B>");

  XML_Settings missing{clsApi(RealFileSystem())};
  missing.SetFileName(tree.Path("missing.wfp"));
  // A file that does not exist reads as empty text.
  EXPECT_EQ(missing.GetContents(), "");
  missing.SetFileName(tree.Path("no/folder/p.wfp"));
  missing.SetContents("<A>\r\n1\r\n</A>");
  // Save reports false when the target folder does not exist.
  EXPECT_FALSE(missing.Save());

  // A document held in memory never touches a file, even one that exists.
  XML_Settings in_memory;
  in_memory.SetFileName(tree.Path("p.wfp"));
  EXPECT_EQ(in_memory.GetContents(), "");
  in_memory.SetContents("<C>\r\n3\r\n</C>");
  EXPECT_FALSE(in_memory.Save());
  EXPECT_EQ(tree.Read("p.wfp"), "<A>\r\n1\r\n</A>\r\n<B>\r\n2\r\n</B>");
}

}  // namespace
}  // namespace bw

/*
 * Tests the text layer over the language component. BytesToText turns raw table bytes into text: a
 * zero second byte marks UTF-16LE, which becomes UTF-8 with lone surrogates replaced, and any
 * other input is kept as host code page bytes. LangText, AppName, AppTitle, ReplaceAppName and
 * ShowMessage read through the process-wide component that ProcessLanguage returns. That component
 * falls back to the built-in table until another is loaded, and Release brings that table back.
 * Separate Language objects keep their own tables.
 */
#include "text/lang_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/default_language_table.h"
#include "text/language.h"
#include "text/orv_localization.h"

namespace bw {
namespace {

// UTF-16LE bytes of `text`, as an editor saves a table without a byte-order mark.
std::string Utf16Le(const std::u16string& text) {
  // Low byte first, then high byte, with no byte-order mark. Characters outside the basic plane
  // arrive already split into two surrogate units by the u16string literal.
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// name becomes the test's suffix through the lambda given to the instantiation.
struct BytesCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class BytesToTextTest : public testing::TestWithParam<BytesCase> {};

TEST_P(BytesToTextTest, Converts) {
  EXPECT_EQ(BytesToText(GetParam().bytes), GetParam().text);
}

// A lone NUL byte stays as it is: with one byte there is no second byte to test. With "A\0B\0C"
// the five bytes make two whole units, A and B, and the odd last byte is dropped. A surrogate
// without its partner becomes the three-byte UTF-8 replacement character. With two high surrogates
// the first is replaced and the second pairs with the low one that follows. For U+4E2D the second
// byte is 0x4E, not zero, so the bytes are kept unchanged.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BytesToTextTest,
    testing::Values(
        BytesCase{"Empty", "", ""}, BytesCase{"OneByte", "A", "A"},
        BytesCase{"OneNulByte", std::string(1, '\0'), std::string(1, '\0')},
        BytesCase{"HostCodePageKeptAsIs",
                  "K, \"Gr\xC3\xB6\xC3\x9F"
                  "e\"",
                  "K, \"Gr\xC3\xB6\xC3\x9F"
                  "e\""},
        // A zero second byte decides: the first byte's value plays no part.
        BytesCase{"TwoBytesUtf16", std::string("A\0", 2), "A"},
        BytesCase{"OddLastByteDropped", std::string("A\0B\0C", 5), "AB"},
        BytesCase{"BasicPlane", Utf16Le(u"Gr\u00F6\u00DFe \u20AC"),
                  "Gr\xC3\xB6\xC3\x9F"
                  "e \xE2\x82\xAC"},
        BytesCase{"SurrogatePair", Utf16Le(u"a\U0001F600b"),
                  "a\xF0\x9F\x98\x80"
                  "b"},
        BytesCase{"LoneHighSurrogate", Utf16Le(std::u16string{u'a', 0xD83D, u'b'}),
                  "a\xEF\xBF\xBD"
                  "b"},
        BytesCase{"LoneLowSurrogate", Utf16Le(std::u16string{u'a', 0xDE00}), "a\xEF\xBF\xBD"},
        BytesCase{"HighSurrogateAtEnd", Utf16Le(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD"},
        BytesCase{"TwoHighSurrogates", Utf16Le(std::u16string{u'a', 0xD83D, 0xD83D, 0xDE00}),
                  "a\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        // Without a zero second byte even UTF-16 bytes are taken as the host code page.
        BytesCase{"NonZeroSecondByteIsHostText", Utf16Le(u"\u4E2Da"), Utf16Le(u"\u4E2Da")},
        BytesCase{"CrLfKept", Utf16Le(u"a\r\nb"), "a\r\nb"}),
    [](const testing::TestParamInfo<BytesCase>& info) { return info.param.name; });

TEST(BytesToTextTableTest, Utf16TableGivesTheSameTextsAsTheHostTable) {
  const std::u16string table16 =
      u"TXT_APPNAME, \"Brindlewick\"\r\nTXT_Size, \"Gr\u00F6\u00DFe\"\r\n"
      u"TXT_CHECKONNET, \"line one\" & vbCrLf & \"\" & vbCrLf & \"\U0001F600\"";
  // The same three entries as the UTF-16 table, written directly as UTF-8 bytes.
  const std::string table8 =
      "TXT_APPNAME, \"Brindlewick\"\r\nTXT_Size, \"Gr\xC3\xB6\xC3\x9F"
      "e\"\r\n"
      "TXT_CHECKONNET, \"line one\" & vbCrLf & \"\" & vbCrLf & \"\xF0\x9F\x98\x80\"";
  OrvLocalization from16, from8;
  from16.LoadTable(BytesToText(Utf16Le(table16)));
  from8.LoadTable(BytesToText(table8));
  for (const char* key : {"TXT_APPNAME", "TXT_Size", "TXT_CHECKONNET"}) {
    // A missing key answers with the key itself, so this makes sure each key was really found;
    // without it the equality below could pass with both tables empty.
    EXPECT_NE(from8.GetText(key), key);
    EXPECT_EQ(from16.GetText(key), from8.GetText(key)) << key;
  }
}

TEST(BytesToTextTableTest, DefaultTableSavedAsUtf16ReadsTheSame) {
  const std::string table = DefaultLanguageTableBytes();
  // Widening each char to char16_t gives the right units only because every byte of the table is
  // below 0x80.
  std::u16string table16(table.begin(), table.end());  // the table is plain ASCII
  EXPECT_EQ(BytesToText(Utf16Le(table16)), table);
}

// Stands in for the message box: it records each call and always answers No, so a test can check
// that ShowMessage passes the answer back.
class RecordingPrompter : public Prompter {
 public:
  struct Call {
    std::string prompt, title;
    MessageButtons buttons;
    MessageIcon icon;
  };
  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override {
    calls.push_back({prompt, title, buttons, icon});
    return MessageAnswer::No;
  }
  std::vector<Call> calls;
};

// Each test starts and ends with the process's component released, so a table one test loads never
// leaks into the next.
class LangTextTest : public testing::Test {
 protected:
  // ProcessLanguage returns one shared object, so a table loaded in one test would otherwise still
  // answer in the next.
  void SetUp() override { ProcessLanguage().Release(); }
  void TearDown() override { ProcessLanguage().Release(); }
};

// No LoadLanguage call comes first; the built-in table answers on its own.
TEST_F(LangTextTest, TextsComeFromTheDefaultTableWithoutAnExplicitLoad) {
  EXPECT_EQ(AppName(), "Brindlewick");
  EXPECT_EQ(LangText("TXT_LOG_IN_APP"), "XXX");
}

TEST_F(LangTextTest, StartUpLoadGivesTheDefaultTexts) {
  // Resource 101 is the one ProgramResource serves as the built-in table.
  LoadLanguage(101);
  EXPECT_EQ(LangText("TXT_APPNAME"), "Brindlewick");
  EXPECT_EQ(LangText("TXT_About"), "About %APP%");
  // LangText leaves %APP% in place; only ReplaceAppName puts the application name in.
  EXPECT_EQ(ReplaceAppName(LangText("TXT_About")), "About Brindlewick");
  EXPECT_EQ(AppTitle(), "Orvellan Brindlewick");
}

TEST_F(LangTextTest, MissingResourceIsIgnoredAndTextsStayAvailable) {
  // No resource has id 999; the load is dropped without a message and the texts still come from
  // the table already in use.
  LoadLanguage(999);
  EXPECT_EQ(AppName(), "Brindlewick");
}

TEST_F(LangTextTest, MissingResourceKeepsTheTableLoadedBefore) {
  ProcessLanguage().LoadTable("TXT_APPNAME, \"Other\"");
  LoadLanguage(999);
  EXPECT_EQ(AppName(), "Other");
}

TEST_F(LangTextTest, MissingKeyStillGivesAText) {
  EXPECT_EQ(LangText("TXT_NOT_IN_ANY_TABLE"), "TXT_NOT_IN_ANY_TABLE");
}

// LangText trims only space characters at both ends: a tab stays, and a CR LF made by vbCrLf stays
// too, so " a" joined to a break gives "a\r\n". GetText on the component returns the text
// untrimmed.
TEST_F(LangTextTest, RemovesOnlyOuterSpaces) {
  ProcessLanguage().LoadTable(
      "PAD, \"  two  words  \"\r\nBLANK, \"   \"\r\nTAB, \"\tx \"\r\nBREAK, \" a\" & vbCrLf & "
      "\"\"");
  EXPECT_EQ(LangText("PAD"), "two  words");
  // A text made only of spaces trims to empty.
  EXPECT_EQ(LangText("BLANK"), "");
  EXPECT_EQ(LangText("TAB"), "\tx");
  EXPECT_EQ(LangText("BREAK"), "a\r\n");
  EXPECT_EQ(ProcessLanguage().GetText("PAD"), "  two  words  ");
}

TEST_F(LangTextTest, ReleaseBringsTheDefaultTableBack) {
  ProcessLanguage().LoadTable("TXT_APPNAME, \"Other\"");
  EXPECT_EQ(AppName(), "Other");
  ProcessLanguage().Release();
  EXPECT_EQ(AppName(), "Brindlewick");
}

// Only the exact upper-case "%APP%" is replaced, each time it occurs. In "%%APP%%" the inner
// placeholder is replaced and the outer percent signs stay. An unclosed "%APP" and the longer
// "%Application%" are left alone.
TEST_F(LangTextTest, ReplaceAppNameReplacesEveryExactPlaceholder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%APP% and %APP%", "Brindlewick and Brindlewick"},
      {"%APP%%APP%", "BrindlewickBrindlewick"},
      {"%app% and %App%", "%app% and %App%"},
      {"%APP", "%APP"},
      {"%%APP%%", "%Brindlewick%"},
      {"", ""},
      {"%Application% Summary Report", "%Application% Summary Report"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ReplaceAppName(text), expected) << text;
}

TEST_F(LangTextTest, ReplaceAppNameWithANameHoldingThePlaceholder) {
  // The replacement is not searched again: a name that itself holds %APP% is put in once and its
  // placeholder is left as it is.
  ProcessLanguage().LoadTable("TXT_APPNAME, \"x%APP%y\"");
  EXPECT_EQ(ReplaceAppName("[%APP%]"), "[x%APP%y]");
}

TEST_F(LangTextTest, ShowMessageTitlesAnUntitledMessageAfterTheApplication) {
  RecordingPrompter prompter;
  // An empty title is replaced by AppTitle; the recorder's No comes back as the result.
  EXPECT_EQ(ShowMessage(prompter, "Save?", "", MessageButtons::YesNo, MessageIcon::Question),
            MessageAnswer::No);
  // Leaving out buttons and icon gives an OK button, as the second recorded call shows.
  ShowMessage(prompter, "Done", "Own title");
  ASSERT_EQ(prompter.calls.size(), 2u);
  EXPECT_EQ(prompter.calls[0].prompt, "Save?");
  EXPECT_EQ(prompter.calls[0].title, "Orvellan Brindlewick");
  EXPECT_EQ(prompter.calls[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(prompter.calls[0].icon, MessageIcon::Question);
  EXPECT_EQ(prompter.calls[1].title, "Own title");
  EXPECT_EQ(prompter.calls[1].buttons, MessageButtons::Ok);
}

TEST_F(LangTextTest, StartUpCheckFindsTheComponent) {
  EXPECT_TRUE(LanguageComponentAvailable());
}

TEST(LanguageTest, WithoutAComponentKeysAnswerForThemselves) {
  // No component has this name, so Available is false; LoadResource then does nothing and every
  // key answers with itself.
  Language language("orvLanguage.orvMissing");
  EXPECT_FALSE(language.Available());
  language.LoadResource(101);
  EXPECT_EQ(language.GetText("TXT_APPNAME"), "TXT_APPNAME");
}

TEST(LanguageTest, InstancesAreIndependent) {
  // A default-constructed Language finds the component and has a table of its own; loading into it
  // leaves the process-wide texts unchanged.
  Language language;
  EXPECT_TRUE(language.Available());
  language.LoadTable("TXT_APPNAME, \"Mine\"");
  EXPECT_EQ(language.GetText("TXT_APPNAME"), "Mine");
  EXPECT_EQ(ProcessLanguage().GetText("TXT_APPNAME"), "Brindlewick");
}

}  // namespace
}  // namespace bw

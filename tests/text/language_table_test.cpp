/*
 * Tests LanguageTable::Parse and the components built on it. A line reads KEY, "text", and further
 * quoted pieces or vbCrLf may follow, each joined with &. A doubled quote inside a piece stands
 * for one quote. A line that breaks this form is skipped and the lines around it are kept. Find
 * matches keys by exact case and returns the first entry of a repeated key. OrvLocalization
 * answers from the last table it loaded, and CreateLocalizationComponent builds a component only
 * for its one exact name.
 */
#include "text/language_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/component_registry.h"
#include "text/orv_localization.h"

namespace bw {
namespace {

// Reads keys from entries() so order and repeats can be compared, which Find cannot show.
std::vector<std::string> Keys(const LanguageTable& table) {
  std::vector<std::string> keys;
  for (const LanguageTableEntry& entry : table.entries()) keys.push_back(entry.key);
  return keys;
}

struct TextCase {
  const char* name;
  std::string line;
  std::string text;
};

class LanguageTableTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(LanguageTableTextTest, ReadsTheText) {
  LanguageTable table = LanguageTable::Parse(GetParam().line);
  // Each layout must give exactly one entry, named K.
  ASSERT_EQ(table.entries().size(), 1u);
  EXPECT_EQ(table.entries()[0].key, "K");
  EXPECT_EQ(table.entries()[0].text, GetParam().text);
}

// An & inside quotes is text, and only an & between pieces joins them. vbCrLf is matched in any
// case, and two in a row give two line breaks. Blanks after the closing quote are dropped, while
// blanks inside the quotes are kept. """" is one doubled quote inside a piece, so the text is a
// single quote.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LanguageTableTextTest,
    testing::Values(
        TextCase{"Plain", R"(K, "Open project")", "Open project"},
        TextCase{"Empty", R"(K, "")", ""},
        TextCase{"AmpersandInsideQuotesIsText", R"(K, "Save &As..")", "Save &As.."},
        TextCase{"TrailingSpaceKept", R"(K, "Display summary screen in ")",
                 "Display summary screen in "},
        TextCase{"OneJoin", R"(K, "a" & vbCrLf & "b")", "a\r\nb"},
        TextCase{"TwoJoinsWithEmptyPiece", R"(K, "a" & vbCrLf & "" & vbCrLf & "b")", "a\r\n\r\nb"},
        TextCase{"TwoLineBreaksInARow", R"(K, "a" & vbCrLf & vbCrLf & "b")", "a\r\n\r\nb"},
        TextCase{"LineBreakNameInAnyCase", R"(K, "a" & VBCRLF & "b")", "a\r\nb"},
        TextCase{"JoinWithoutBreak", R"(K, "a" & "b")", "ab"},
        TextCase{"DoubledQuote", R"(K, "say ""hi""")", "say \"hi\""},
        TextCase{"OnlyAQuote", R"(K, """")", "\""},
        TextCase{"JoinTextInsideQuotesIsText", R"(K, "a"" & vbCrLf & ""b")", "a\" & vbCrLf & \"b"},
        TextCase{"NoSpaceAfterComma", R"(K,"x")", "x"},
        TextCase{"TrailingBlanksAfterText", "K, \"x\"  \t", "x"},
        TextCase{"CommaInText", R"(K, "a, b")", "a, b"},
        TextCase{"NonAsciiBytesKept",
                 "K, \"Gr\xC3\xB6\xC3\x9F"
                 "e\"",
                 "Gr\xC3\xB6\xC3\x9F"
                 "e"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

struct MalformedCase {
  const char* name;
  std::string line;
};

class LanguageTableMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(LanguageTableMalformedTest, SkipsTheLineOnly) {
  // The broken line sits between two good ones; both must survive.
  LanguageTable table = LanguageTable::Parse("A, \"1\"\r\n" + GetParam().line + "\r\nB, \"2\"\r\n");
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(*table.Find("B"), "2");
}

// In "x""" the doubled quote is read as an escaped quote, so the piece never closes. A name is
// only vbCrLf itself, so vbLf and vbCrLfX are refused. The text must start with a quoted piece,
// and two pieces need an & between them.
INSTANTIATE_TEST_SUITE_P(
    Lines, LanguageTableMalformedTest,
    testing::Values(MalformedCase{"Blank", ""}, MalformedCase{"NoComma", "K \"x\""},
                    MalformedCase{"EmptyKey", ", \"x\""},
                    MalformedCase{"KeyWithSpace", "K X, \"x\""},
                    MalformedCase{"UnquotedText", "K, x"}, MalformedCase{"NoText", "K, "},
                    MalformedCase{"Unterminated", "K, \"x"},
                    MalformedCase{"UnterminatedAfterDoubledQuote", "K, \"x\"\""},
                    MalformedCase{"DanglingJoin", "K, \"x\" & vbCrLf &"},
                    MalformedCase{"MissingAmpersand", "K, \"x\" vbCrLf & \"y\""},
                    MalformedCase{"UnknownName", "K, \"x\" & vbLf & \"y\""},
                    MalformedCase{"LongerName", "K, \"x\" & vbCrLfX & \"y\""},
                    MalformedCase{"StartsWithLineBreak", "K, vbCrLf & \"y\""},
                    MalformedCase{"TextAfterQuote", "K, \"x\" y"},
                    MalformedCase{"TwoPiecesWithoutJoin", "K, \"x\" \"y\""}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(LanguageTableTest, AcceptsBareLineFeedsAndNoFinalLineEnd) {
  // LF, CR LF and a last line with no line end all end an entry; the CR of a CR LF never stays in
  // the text.
  LanguageTable table = LanguageTable::Parse("A, \"1\"\nB, \"2\"\r\nC, \"3\"");
  EXPECT_EQ(Keys(table), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(*table.Find("A"), "1");  // no stray CR left in a text
  EXPECT_EQ(*table.Find("C"), "3");
}

TEST(LanguageTableTest, KeysMatchExactCase) {
  // Keys are compared byte for byte: a change of case or a trailing space finds nothing, and Find
  // returns null.
  LanguageTable table = LanguageTable::Parse("txt_Save1, \"lower\"\r\nTXT_SAVE1, \"upper\"");
  ASSERT_NE(table.Find("txt_Save1"), nullptr);
  EXPECT_EQ(*table.Find("txt_Save1"), "lower");
  EXPECT_EQ(*table.Find("TXT_SAVE1"), "upper");
  EXPECT_EQ(table.Find("Txt_Save1"), nullptr);
  EXPECT_EQ(table.Find("txt_Save1 "), nullptr);
}

TEST(LanguageTableTest, FirstEntryOfARepeatedKeyWins) {
  LanguageTable table = LanguageTable::Parse("K, \"first\"\r\nK, \"second\"");
  // Both entries stay in the table; only Find prefers the first one.
  EXPECT_EQ(table.entries().size(), 2u);
  EXPECT_EQ(*table.Find("K"), "first");
}

TEST(LanguageTableTest, ByteOrderMarkDoesNotHideTheFirstKey) {
  // A UTF-8 byte-order mark before the first key is skipped, so that key still matches.
  LanguageTable table = LanguageTable::Parse("\xEF\xBB\xBFTXT_APPNAME, \"Brindlewick\"");
  ASSERT_NE(table.Find("TXT_APPNAME"), nullptr);
}

TEST(OrvLocalizationTest, AnswersFromTheLastTableLoaded) {
  OrvLocalization component;
  component.LoadTable("A, \"one\"\r\nB, \"two\"");
  // ApplyTable is true for a table with at least one entry.
  EXPECT_TRUE(component.ApplyTable());
  EXPECT_EQ(component.GetText("A"), "one");

  component.LoadTable("A, \"uno\"");
  component.ApplyTable();
  EXPECT_EQ(component.GetText("A"), "uno");
  // Loading a second table drops the first, so B, which only the first table held, answers with
  // its own name.
  EXPECT_EQ(component.GetText("B"), "B");  // the earlier table is gone, not merged
}

TEST(OrvLocalizationTest, MissingKeyYieldsTheKeyItself) {
  OrvLocalization component;
  EXPECT_EQ(component.GetText("TXT_APPNAME"), "TXT_APPNAME");  // nothing loaded yet
  component.LoadTable("TXT_APPNAME, \"Brindlewick\"");
  component.ApplyTable();
  EXPECT_EQ(component.GetText("TXT_NO_SUCH_KEY"), "TXT_NO_SUCH_KEY");
  // An empty key answers with an empty string, like any other missing key.
  EXPECT_EQ(component.GetText(""), "");
  EXPECT_EQ(component.GetText("txt_appname"), "txt_appname");
}

TEST(OrvLocalizationTest, ApplyTableReportsAnEmptyTable) {
  OrvLocalization component;
  // No line here is an entry, so the table is empty and ApplyTable returns false.
  component.LoadTable("not a table");
  EXPECT_FALSE(component.ApplyTable());
}

TEST(ComponentRegistryTest, CreatesOnlyTheLanguageComponent) {
  std::unique_ptr<LocalizationComponent> component =
      CreateLocalizationComponent("orvLanguage.orvLocalization");
  ASSERT_NE(component, nullptr);
  // GetText answers right after LoadTable here, with no ApplyTable call.
  component->LoadTable("K, \"v\"");
  EXPECT_EQ(component->GetText("K"), "v");

  EXPECT_EQ(CreateLocalizationComponent(""), nullptr);
  EXPECT_EQ(CreateLocalizationComponent("orvLanguage.orvMissing"), nullptr);
  // The name must match exactly; a trailing space already gives nullptr.
  EXPECT_EQ(CreateLocalizationComponent("orvLanguage.orvLocalization "), nullptr);
}

}  // namespace
}  // namespace bw

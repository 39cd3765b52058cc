/*
 * Tests the HTML report builder. It covers the file name built from the time of day, the texts for
 * action codes, and the whole page for empty, ordinary and odd logs. It also covers the escaping
 * of file names in cell text and in links, and writing a page to disk without overwriting an
 * earlier report. The expected page is put together from the numbered pieces in kF with Head,
 * LinkedRow and PlainRow, so a layout change must be mirrored there. Each test releases the
 * process language so the default texts apply.
 */
#include "report/html_report.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/temp_tree.h"
#include "text/language.h"

namespace bw {
namespace {

using Files = std::map<std::string, std::string>;
using test::TempTree;

// The page's fixed pieces, written out here on their own so the page is checked against the
// layout rather than against the code that builds it.
const std::map<int, std::string> kF = {
    {1, "<html><head><meta charset='utf-8'></head><body>"},
    {2, "<style type='text/css'>"},
    {3,
     "body{font-size: 10px;font-family: Verdana, arial, sans-serif; margin-left:5px; "
     "margin-top:5px;margin-right:0px;margin-bottom:0px;background-color:#F0F0F0;}"},
    {4,
     ".thead{font-size:20px;font-weight:bold;color:#006699; letter-spacing:-1px;"
     "text-align:center;}"},
    {5,
     ".thead3{font-size:13px;font-weight:bold;color:#000000;letter-spacing:-1px;"
     "text-align:center;}"},
    {6,
     ".thead2{font-size:11px;font-weight:bold;color:#006699;letter-spacing:-1px;"
     "text-align:left;background-color:#D2D2D2;}"},
    {7, ".tsub{font-size:11px;font-weight: Normal;color: #000000;}"},
    {8, "</style><table border='0' width='600' bgcolor='#FFFFFF'><tr><td class='thead'>"},
    {9, "</td>"},
    {10, "</tr><tr><td class='thead3'>"},
    {11, " / "},
    {12,
     "</td></tr><tr><td '#808080' height='1'></td></tr><tr><td><table border='0' "
     "width='600'><tr><td class='thead2'>"},
    {13, "</td><td width='80' class='thead2'>"},
    {14, "</td></tr>"},
    {15, "<tr>"},
    {16, "<td class='tsub'>"},
    {17, "<a href='file://"},
    {18, "'>"},
    {19, "</a>"},
    {20, "</tr>"},
    {21, "<td class='tsub' colspan=2>"},
    {22, "</table></td></tr></table></body></html>"},
};

// Looks up a fixed piece by number. at() throws for an unknown number, so a wrong id fails the
// test instead of silently adding nothing.
const std::string& F(int id) {
  return kF.at(id);
}

// A local time on 2024-03-09.
std::time_t LocalAt(int hour, int minute, int second) {
  // tm_mon counts from 0, and a tm_isdst of -1 lets mktime decide daylight saving, so the hour
  // reads back unchanged.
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

// Builds everything up to the first data row: pieces 1 to 8, the default title, the date and the
// given time of day joined by " / ", then the two column headings. For example, Head("09:05:07")
// is how a report made at 9:05:07 begins.
std::string Head(const std::string& time_text) {
  std::string head;
  for (int id = 1; id <= 8; ++id) head += F(id);
  return head + "Orvellan Brindlewick Summary Report" + F(9) + F(10) + "2024-03-09" + F(11) +
         time_text + F(12) + "Filename" + F(13) + "File Action" + F(14);
}

std::string LinkedRow(const std::string& href_path, const std::string& text,
                      const std::string& action) {
  return F(15) + F(16) + F(17) + href_path + F(18) + text + F(19) + F(9) + F(16) + action + F(9) +
         F(20);
}

// A row with the name as plain text and no link, the form the page uses for Deleted entries.
std::string PlainRow(const std::string& text, const std::string& action) {
  return F(15) + F(16) + text + F(9) + F(16) + action + F(9) + F(20);
}

// Every test reads the default texts, whatever a test elsewhere loaded before.
class HtmlReportTest : public testing::Test {
 protected:
  void SetUp() override { ProcessLanguage().Release(); }
  void TearDown() override { ProcessLanguage().Release(); }
};

TEST_F(HtmlReportTest, FileNameIsTheTimeOfDayWithoutLeadingZeros) {
  const struct {
    int h, m, s;
    const char* name;
  } cases[] = {
      {9, 5, 7, "report-957.html"},
      {14, 30, 5, "report-14305.html"},
      {0, 0, 0, "report-000.html"},
      {23, 59, 59, "report-235959.html"},
  };
  // Hours, minutes and seconds are joined without padding, so 9:05:07 gives 957 and midnight gives
  // 000.
  for (const auto& c : cases) EXPECT_EQ(ReportFileName(LocalAt(c.h, c.m, c.s)), c.name) << c.name;
}

TEST_F(HtmlReportTest, FileNameStemAndTitleComeFromTheTextTable) {
  EXPECT_EQ(ReportTitle(), "Orvellan Brindlewick Summary Report");
  // The loaded table holds one key and one quoted text per CRLF line. It replaces both the stem of
  // the file name and the title.
  ProcessLanguage().LoadTable(
      "TXT_APPNAME, \"Tool\"\r\nTXT_REPORTS22, \"bericht\"\r\n"
      "TXT_APPSUMMARY, \"%Application%: %application% / %Application%\"");
  EXPECT_EQ(ReportFileName(LocalAt(9, 5, 7)), "bericht-957.html");
  // Only the exact-case %Application% placeholder is replaced, at each occurrence, by a name that
  // ends in the TXT_APPNAME text; the lower-case spelling is left as written.
  EXPECT_EQ(ReportTitle(), "Orvellan Tool: %application% / Orvellan Tool");
}

TEST_F(HtmlReportTest, ActionTexts) {
  // The enum values carry codes 1 for New, 2 for Modified and 3 for Deleted. Any other code,
  // including 0, negatives and INT32_MAX, gives an empty text rather than an error.
  const std::pair<int32_t, const char*> cases[] = {
      {ActionCode(LogAction::New), "New"},
      {ActionCode(LogAction::Modified), "Modified"},
      {ActionCode(LogAction::Deleted), "Deleted"},
      {1, "New"},
      {2, "Modified"},
      {3, "Deleted"},
      {0, ""},
      {4, ""},
      {-1, ""},
      {INT32_MAX, ""},
  };
  for (const auto& [action, text] : cases) EXPECT_EQ(ActionText(action), text) << action;
}

TEST_F(HtmlReportTest, EmptyLogGivesTheWholePageWithTheNoDataCell) {
  LogCollection log;
  const std::string page = ReportPage(log, LocalAt(9, 5, 7));
  // With no entries, one cell spanning both columns holds the no-data text where the rows would
  // be.
  EXPECT_EQ(page, Head("09:05:07") + F(21) + "There are no data available" + F(9) + F(22));
}

TEST_F(HtmlReportTest, SmallLogGivesTheWholePageInLogOrder) {
  LogCollection log;
  log.Add("/home/u/w/b.txt", LogAction::Modified);
  log.Add("/home/u/w/gone.txt", LogAction::Deleted);
  log.Add("/home/u/w/a.txt", LogAction::New);
  log.Add("/home/u/w/c.txt", LogAction::Modified);
  const std::string page = ReportPage(log, LocalAt(14, 30, 5));

  // Rows keep the order in which entries were added, not name order, and the deleted file is the
  // only one without a link.
  EXPECT_EQ(page, Head("14:30:05") + LinkedRow("/home/u/w/b.txt", "/home/u/w/b.txt", "Modified") +
                      PlainRow("/home/u/w/gone.txt", "Deleted") +
                      LinkedRow("/home/u/w/a.txt", "/home/u/w/a.txt", "New") +
                      LinkedRow("/home/u/w/c.txt", "/home/u/w/c.txt", "Modified") + F(22));
  // No document type line and no head element before the style.
  EXPECT_EQ(page.rfind(F(1) + F(2), 0), 0u);
  // The whole page is a single line.
  EXPECT_EQ(page.find('\n'), std::string::npos);
}

TEST_F(HtmlReportTest, UnknownActionGivesAnEmptyCellAndALink) {
  LogCollection log;
  // Codes 9 and 0 get an empty action cell but keep the link, so only Deleted drops it.
  log.Add("/w/odd.txt", 9);
  log.Add("/w/zero.txt", 0);
  const std::string page = ReportPage(log, LocalAt(9, 5, 7));
  EXPECT_EQ(page, Head("09:05:07") + LinkedRow("/w/odd.txt", "/w/odd.txt", "") +
                      LinkedRow("/w/zero.txt", "/w/zero.txt", "") + F(22));
}

TEST_F(HtmlReportTest, HostileNamesAreEscapedInTextAndLink) {
  // Each row gives a raw name, its HTML text form and its link form. The text escapes only &, <,
  // >, ' and ". The link percent-encodes, in upper-case hex, every byte except letters, digits, -,
  // ., _, ~ and /, including bytes above 0x7F. The last row shows a quote cannot close the href:
  // it becomes %27 in the link and &#39; in the text.
  const struct {
    std::string name;
    std::string text;
    std::string href;
  } cases[] = {
      {"/w/a&b.txt", "/w/a&amp;b.txt", "/w/a%26b.txt"},
      {"/w/<i>x</i>.txt", "/w/&lt;i&gt;x&lt;/i&gt;.txt", "/w/%3Ci%3Ex%3C/i%3E.txt"},
      {"/w/x'y.txt", "/w/x&#39;y.txt", "/w/x%27y.txt"},
      {"/w/q\"q.txt", "/w/q&quot;q.txt", "/w/q%22q.txt"},
      {"/w/a#b.txt", "/w/a#b.txt", "/w/a%23b.txt"},
      {"/w/100%.txt", "/w/100%.txt", "/w/100%25.txt"},
      {"/w/my file.txt", "/w/my file.txt", "/w/my%20file.txt"},
      {"/w/a?b=c.txt", "/w/a?b=c.txt", "/w/a%3Fb%3Dc.txt"},
      {"/w/Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       "/w/Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       "/w/Gr%C3%BC%C3%9Fe.txt"},
      {"/w/keep-._~AZaz09.txt", "/w/keep-._~AZaz09.txt", "/w/keep-._~AZaz09.txt"},
      {"/w/x' onmouseover='alert(1).txt", "/w/x&#39; onmouseover=&#39;alert(1).txt",
       "/w/x%27%20onmouseover%3D%27alert%281%29.txt"},
  };
  for (const auto& c : cases) {
    LogCollection log;
    // Each name is logged twice, as New and as Deleted, so the linked row and the plain row are
    // both checked for the same escaping.
    log.Add(c.name, LogAction::New);
    log.Add(c.name, LogAction::Deleted);
    EXPECT_EQ(
        ReportPage(log, LocalAt(9, 5, 7)),
        Head("09:05:07") + LinkedRow(c.href, c.text, "New") + PlainRow(c.text, "Deleted") + F(22))
        << c.name;
  }
}

TEST_F(HtmlReportTest, WritesThePageUnderTheGivenName) {
  TempTree tree;
  LogCollection log;
  log.Add("/w/a.txt", LogAction::New);
  const std::time_t now = LocalAt(9, 5, 7);
  const std::string path = tree.Path("report-957.html");
  // WriteReportFile returns the path it actually wrote; when the name is free, that is the path it
  // was given.
  EXPECT_EQ(WriteReportFile(log, path, now, RealFileSystem()), path);
  EXPECT_EQ(tree.Read("report-957.html"), ReportPage(log, now));
}

TEST_F(HtmlReportTest, AnExistingReportIsKeptAndTheNewOneGetsASuffix) {
  TempTree tree(Files{{"report-957.html", "older"}});
  LogCollection log;
  const std::time_t now = LocalAt(9, 5, 7);
  const std::string path = tree.Path("report-957.html");

  // The plain name is taken, so the first free suffix, -2, is used and the old file is never
  // overwritten.
  EXPECT_EQ(WriteReportFile(log, path, now, RealFileSystem()), tree.Path("report-957-2.html"));
  // WriteReport only reports success. It takes -3, as the read below shows, which leaves -4 as the
  // next free name.
  EXPECT_TRUE(WriteReport(log, path, now, RealFileSystem()));
  EXPECT_EQ(WriteReportFile(log, path, now, RealFileSystem()), tree.Path("report-957-4.html"));
  EXPECT_EQ(tree.Read("report-957.html"), "older");
  EXPECT_EQ(tree.Read("report-957-3.html"), ReportPage(log, now));
}

TEST_F(HtmlReportTest, SuffixGoesBeforeTheExtensionOfTheName) {
  TempTree tree(Files{{"report", "x"}, {"v1.0/report", "x"}, {"a.b.html", "x"}, {".html", "x"}});
  FileSystem& fs = RealFileSystem();
  // The suffix goes before the last dot of the final name part. A dot in a folder name is ignored,
  // a name without a dot gets the suffix at the end, and a leading dot does not start an
  // extension, so .html becomes .html-2. A free path comes back unchanged.
  EXPECT_EQ(FreeReportPath(fs, tree.Path("report")), tree.Path("report-2"));
  EXPECT_EQ(FreeReportPath(fs, tree.Path("v1.0/report")), tree.Path("v1.0/report-2"));
  EXPECT_EQ(FreeReportPath(fs, tree.Path("a.b.html")), tree.Path("a.b-2.html"));
  EXPECT_EQ(FreeReportPath(fs, tree.Path(".html")), tree.Path(".html-2"));
  EXPECT_EQ(FreeReportPath(fs, tree.Path("free.html")), tree.Path("free.html"));
}

TEST_F(HtmlReportTest, AFailedWriteIsReportedAndLeavesNoFile) {
  TempTree tree;
  test::FaultyFileSystem fs;
  const std::string path = tree.Path("report-957.html");
  fs.failing_writes.insert(path);
  LogCollection log;
  // The faulty file system refuses this path: both calls fail and no file, empty or partial,
  // remains.
  EXPECT_EQ(WriteReportFile(log, path, LocalAt(9, 5, 7), fs), std::nullopt);
  EXPECT_FALSE(WriteReport(log, path, LocalAt(9, 5, 7), fs));
  EXPECT_FALSE(std::filesystem::exists(path));
  // A folder that does not exist fails the same way.
  EXPECT_FALSE(
      WriteReport(log, tree.Path("missing/report-957.html"), LocalAt(9, 5, 7), RealFileSystem()));
}

}  // namespace
}  // namespace bw

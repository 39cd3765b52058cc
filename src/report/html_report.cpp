#include "report/html_report.h"

#include <cstdio>
#include <string_view>

#include "platform/path_style.h"
#include "report/html_escape.h"
#include "storage/cls_api.h"
#include "text/lang_text.h"

namespace bw {

namespace {

// The page is plain concatenation of these fixed pieces; it has no line breaks. The attribute-less
// '#808080' in the spacer cell is part of the page as readers of older reports know it. The
// charset is declared, as names are written as the disk holds them (UTF-8 on this host) and a
// browser would otherwise guess.
constexpr std::string_view kF1 = "<html><head><meta charset='utf-8'></head><body>";
constexpr std::string_view kF2 = "<style type='text/css'>";
constexpr std::string_view kF3 =
    "body{font-size: 10px;font-family: Verdana, arial, sans-serif; margin-left:5px; "
    "margin-top:5px;margin-right:0px;margin-bottom:0px;background-color:#F0F0F0;}";
constexpr std::string_view kF4 =
    ".thead{font-size:20px;font-weight:bold;color:#006699; "
    "letter-spacing:-1px;text-align:center;}";
constexpr std::string_view kF5 =
    ".thead3{font-size:13px;font-weight:bold;color:#000000;letter-spacing:-1px;text-align:center;}";
constexpr std::string_view kF6 =
    ".thead2{font-size:11px;font-weight:bold;color:#006699;letter-spacing:-1px;text-align:left;"
    "background-color:#D2D2D2;}";
constexpr std::string_view kF7 = ".tsub{font-size:11px;font-weight: Normal;color: #000000;}";
constexpr std::string_view kF8 =
    "</style><table border='0' width='600' bgcolor='#FFFFFF'><tr><td class='thead'>";
constexpr std::string_view kF9 = "</td>";
constexpr std::string_view kF10 = "</tr><tr><td class='thead3'>";
constexpr std::string_view kF11 = " / ";
constexpr std::string_view kF12 =
    "</td></tr><tr><td '#808080' height='1'></td></tr><tr><td><table border='0' "
    "width='600'><tr><td class='thead2'>";
constexpr std::string_view kF13 = "</td><td width='80' class='thead2'>";
constexpr std::string_view kF14 = "</td></tr>";
constexpr std::string_view kF15 = "<tr>";
constexpr std::string_view kF16 = "<td class='tsub'>";
constexpr std::string_view kF17 = "<a href='file://";
constexpr std::string_view kF18 = "'>";
constexpr std::string_view kF19 = "</a>";
constexpr std::string_view kF20 = "</tr>";
constexpr std::string_view kF21 = "<td class='tsub' colspan=2>";
constexpr std::string_view kF22 = "</table></td></tr></table></body></html>";

constexpr std::string_view kAppPlaceholder = "%Application%";

// Suffixes tried before giving up; a folder with this many reports of one second is not a real one.
constexpr int kMaxSuffix = 10000;

// When the conversion fails, the all-zero tm makes the page show the date "1900-01-00" and the
// time "00:00:00".
std::tm LocalTime(std::time_t now) {
  std::tm tm{};
  if (!localtime_r(&now, &tm)) tm = std::tm{};
  return tm;
}

std::string DateText(const std::tm& tm) {
  char buf[32];
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

std::string TimeText(const std::tm& tm) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// "/r/report-957.html" with 2 gives "/r/report-957-2.html". Only a dot inside the last name
// counts, so "/a.b/report" gives "/a.b/report-2" and ".hidden" gives ".hidden-2".
std::string WithSuffix(const std::string& path, int suffix) {
  constexpr char sep = Separator(NativePathStyle());
  const size_t last_sep = path.find_last_of(sep);
  const size_t name_start = last_sep == std::string::npos ? 0 : last_sep + 1;
  size_t dot = path.find_last_of('.');
  // No extension (or only a leading dot): the suffix goes at the end.
  if (dot == std::string::npos || dot <= name_start) dot = path.size();
  return path.substr(0, dot) + "-" + std::to_string(suffix) + path.substr(dot);
}

}  // namespace

std::string ReportFileName(std::time_t now) {
  const std::tm tm = LocalTime(now);
  // Without padding, different times can give one name: 1:23:45 and 12:34:05 both give "12345".
  // FreeReportPath keeps the second from replacing the first.
  return LangText("TXT_REPORTS22") + "-" + std::to_string(tm.tm_hour) + std::to_string(tm.tm_min) +
         std::to_string(tm.tm_sec) + ".html";
}

std::string ReportTitle() {
  return ReplacePlaceholder(LangText("TXT_APPSUMMARY"), kAppPlaceholder, AppTitle());
}

std::string ActionText(int32_t action) {
  switch (action) {
    // These labels compile because ActionCode is constexpr.
    case ActionCode(LogAction::New):
      return LangText("TXT_ACTION_NEW");
    case ActionCode(LogAction::Modified):
      return LangText("TXT_ACTION_MODIFIED");
    case ActionCode(LogAction::Deleted):
      return LangText("TXT_ACTION_DELETED");
    default:
      return {};
  }
}

std::string ReportPage(const LogCollection& log, std::time_t now) {
  const std::tm tm = LocalTime(now);
  std::string page;
  // Only a capacity hint: the fixed markup plus about 160 bytes per entry.
  page.reserve(1024 + log.Count() * 160);
  // Everything up to the title cell.
  for (std::string_view piece : {kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8}) page += piece;
  page += ReportTitle();
  page += kF9;
  page += kF10;
  page += DateText(tm);
  page += kF11;
  page += TimeText(tm);
  page += kF12;
  page += LangText("TXT_FileName");
  page += kF13;
  page += LangText("TXT_ACTION");
  page += kF14;

  // With no entries, one cell spanning both columns holds the localised no-data text.
  if (log.Count() == 0) {
    page += kF21;
    page += LangText("TXT_NO_VALID_DATA");
    page += kF9;
  } else {
    for (const LogClass& entry : log) {
      // Escaped once and used both as link text and as plain text.
      const std::string shown = HtmlEscape(entry.FileName);
      page += kF15;
      page += kF16;
      if (entry.Action == ActionCode(LogAction::Deleted)) {
        // The file is gone; a link would lead nowhere.
        page += shown;
      } else {
        page += kF17;
        // Percent-encoding comes first. Escaping first would turn "&" into "&amp;" and then put
        // that, encoded, into the address. The percent-encoding also turns the apostrophe that
        // would end the single-quoted href into %27.
        page += HtmlEscape(PercentEncodePath(entry.FileName));
        page += kF18;
        page += shown;
        page += kF19;
      }
      page += kF9;
      page += kF16;
      // An unknown action number gives an empty cell.
      page += ActionText(entry.Action);
      page += kF9;
      page += kF20;
    }
  }
  page += kF22;
  return page;
}

std::optional<std::string> FreeReportPath(FileSystem& fs, const std::string& path) {
  if (!fs.Stat(path)) return path;
  // Tries "-2" through "-10000", at most 9999 further Stat calls. The first free name wins.
  for (int suffix = 2; suffix <= kMaxSuffix; ++suffix) {
    std::string candidate = WithSuffix(path, suffix);
    if (!fs.Stat(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> WriteReportFile(const LogCollection& log, const std::string& path,
                                           std::time_t now, FileSystem& fs, std::string* why) {
  std::optional<std::string> target = FreeReportPath(fs, path);
  if (!target) {
    // The reason is written only when the caller passed somewhere to put it.
    if (why) *why = "no free report name is left in the folder";
    return std::nullopt;
  }
  // On failure, WriteFileAtomic supplies the reason in `why`.
  if (!fs.WriteFileAtomic(*target, ReportPage(log, now), why)) return std::nullopt;
  return target;
}

bool WriteReport(const LogCollection& log, const std::string& path, std::time_t now,
                 FileSystem& fs) {
  // The reason is dropped; callers that want it use WriteReportFile.
  return WriteReportFile(log, path, now, fs).has_value();
}

}  // namespace bw

// The HTML summary report: the one lasting form of a run log, a single-line page listing each new,
// modified and deleted file with a link to it. Every name on the page is escaped for HTML, and in
// links also for the address.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "report/log_collection.h"

namespace bw {

// "report-" (the localised stem) and the local hour, minute and second without leading zeros or
// separators, then ".html": 09:05:07 gives "report-957.html".
std::string ReportFileName(std::time_t now = std::time(nullptr));

// The page title with the application's title in place of "%Application%".
std::string ReportTitle();

// The localised word for a run-log action; empty for a number that is no known action.
std::string ActionText(int32_t action);

// The whole page for `log`, dated `now` (local date "YYYY-MM-DD", time "HH:MM:SS").
std::string ReportPage(const LogCollection& log, std::time_t now = std::time(nullptr));

// `path` when nothing is there yet, else the first free name with "-2", "-3", ... before the
// extension. Report names repeat (they hold only the time of day), and an older report is never
// replaced. Nullopt when no free name is found.
std::optional<std::string> FreeReportPath(FileSystem& fs, const std::string& path);

// Writes the page for `log` under `path`, or under the free name FreeReportPath gives, through a
// temporary file and a rename. The path written, or nullopt (and the reason in `why`) when the
// write failed.
std::optional<std::string> WriteReportFile(const LogCollection& log, const std::string& path,
                                           std::time_t now, FileSystem& fs,
                                           std::string* why = nullptr);

// As WriteReportFile, for callers that need only whether it worked.
bool WriteReport(const LogCollection& log, const std::string& path, std::time_t now,
                 FileSystem& fs);

}  // namespace bw

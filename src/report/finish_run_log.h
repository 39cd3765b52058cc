// The end-of-check step for the run log: write the HTML summary report into the report folder
// when logging is on, and show it when asked and there is something in it.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/problem.h"
#include "report/log_collection.h"

namespace bw {

// The settings this step reads.
struct RunLogSettings {
  bool logging = false;   // LOGGING: write a report after each completed check
  bool show_log = false;  // SHOWLOG: open the report when it lists at least one file
  std::string log_path;   // LOGPATH: the report folder
};

// What became of the report.
struct RunLogOutcome {
  std::optional<std::string> written;  // the report's path, when one was written
  // Why no report was written ("TXT_REPORT_NOT_WRITTEN": the folder and the reason), or why the
  // written one could not be shown ("TXT_REPORT_NOT_OPENED").
  std::optional<Problem> problem;
};

// Does nothing unless logging is on and the check completed (a stopped check writes no report).
// Creates the report folder with every missing level, writes the report there (never over an older
// one) and opens it through `opener` when it lists files and show_log is on. A failure does not
// undo the check; it comes back as the outcome's problem for the caller to tell.
RunLogOutcome FinishRunLog(const LogCollection& log, bool completed, const RunLogSettings& settings,
                           FileSystem& fs, DocumentOpener& opener,
                           std::time_t now = std::time(nullptr));

}  // namespace bw

#include "report/finish_run_log.h"

#include "platform/make_path.h"
#include "platform/path_style.h"
#include "platform/path_text.h"
#include "report/html_report.h"

namespace bw {

RunLogOutcome FinishRunLog(const LogCollection& log, bool completed, const RunLogSettings& settings,
                           FileSystem& fs, DocumentOpener& opener, std::time_t now) {
  RunLogOutcome outcome;
  if (!settings.logging || !completed) return outcome;

  constexpr PathStyle style = NativePathStyle();
  std::string folder = CollapseSeparators(settings.log_path, style);
  std::string why;
  if (!MakePath(fs, folder, &why)) {
    outcome.problem = Problem{"TXT_REPORT_NOT_WRITTEN", folder, "create", why};
    return outcome;
  }
  // The setting is meant to end with a separator; one typed without it must not glue the report
  // name onto the folder name and land the report beside the folder.
  if (folder.back() != Separator(style)) folder += Separator(style);

  outcome.written = WriteReportFile(log, folder + ReportFileName(now), now, fs, &why);
  if (!outcome.written) {
    outcome.problem = Problem{"TXT_REPORT_NOT_WRITTEN", folder, "write", why};
    return outcome;
  }
  // Opening only what was written: after a failed write the plain name may be an older report.
  if (log.Count() > 0 && settings.show_log && !opener.OpenDocument(*outcome.written)) {
    outcome.problem = Problem{"TXT_REPORT_NOT_OPENED", *outcome.written, "open", {}};
  }
  return outcome;
}

}  // namespace bw

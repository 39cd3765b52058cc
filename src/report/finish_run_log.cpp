#include "report/finish_run_log.h"

#include "platform/make_path.h"
#include "platform/path_style.h"
#include "platform/path_text.h"
#include "report/html_report.h"

namespace bw {

std::optional<std::string> FinishRunLog(const LogCollection& log, bool completed,
                                        const RunLogSettings& settings, FileSystem& fs,
                                        DocumentOpener& opener, std::time_t now) {
  if (!settings.logging || !completed) return std::nullopt;

  constexpr PathStyle style = NativePathStyle();
  std::string folder = CollapseSeparators(settings.log_path, style);
  if (!MakePath(fs, folder)) return std::nullopt;
  // The setting is meant to end with a separator; one typed without it must not glue the report
  // name onto the folder name and land the report beside the folder.
  if (folder.back() != Separator(style)) folder += Separator(style);

  std::optional<std::string> written = WriteReportFile(log, folder + ReportFileName(now), now, fs);
  // Opening only what was written: after a failed write the plain name may be an older report.
  if (written && log.Count() > 0 && settings.show_log) opener.OpenDocument(*written);
  return written;
}

}  // namespace bw

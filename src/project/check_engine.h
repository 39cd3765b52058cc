// A check: walk the project's folder, fingerprint every matching file (on every core), compare
// with the baseline in the walk's order, group duplicates, give every file its status, and write
// the run log's report. Each stage is a function of its own; CheckSync runs them in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/problem.h"
#include "platform/progress_sink.h"
#include "platform/stop_token.h"
#include "project/project_state.h"
#include "report/finish_run_log.h"
#include "report/log_collection.h"
#include "storage/app_settings.h"

namespace bw {

// The application settings a check reads.
struct CheckSettings {
  bool include_null = true;  // INCNULL: keep zero-byte files
  bool check_double = true;  // CHECKDOUBLE: group files with equal contents
  bool exclude = false;      // EXCLUDE: the "all" view leaves out unchanged files
  // A quick re-check for this run, whatever the project's QUICK says (the command line's --quick).
  bool quick = false;
  RunLogSettings report;  // LOGGING, SHOWLOG, LOGPATH
};

// The check's part of the settings file.
CheckSettings CheckSettingsOf(const AppSettingsRecord& settings);

// Where a check meets the world: the disk and the run's stop request, which its owner passes in
// (the engine only reads it), plus optional progress and report viewer.
struct CheckEnvironment {
  CheckEnvironment(FileSystem& file_system, const StopToken& stop_token)
      : fs(file_system), stop(stop_token) {}
  FileSystem& fs;
  const StopToken& stop;
  ProgressSink* progress = nullptr;  // nothing shown
  DocumentOpener* opener = nullptr;  // reports are not opened
  unsigned threads = 0;              // fingerprinting threads; 0 = one per core
  // Nobody waits for this run (automatic, watch-triggered or `--background`): every thread that
  // reads does so at idle I/O priority, and the fingerprinting threads at the lowest CPU priority.
  bool background = false;
  // The caller has no use for the project's baseline after the run (a one-shot command that exits
  // after printing or saving the result): the working list takes the baseline's records instead of
  // copying them, which halves what a re-check holds. Afterwards BaselineFiles keeps only the
  // records the current selection does not examine, whether the run completed or not.
  bool release_baseline = false;
};

// Whether a check of `record` can start: the watched folder exists and there are file types to
// look for (or all files are watched). The problem carries the message key to show.
std::optional<Problem> CheckPreconditions(FileSystem& fs, const ProjectDefinition& record);

// Something the check could not read as it should: a sub-folder it could not list or enter, a
// file it could not open or read (for any reason but "does not exist"), or a file that changed
// while it was read. What the baseline lists there keeps its last state (never deleted, never
// changed), and the result counts as incomplete (ProjectState::CheckHadErrors).
struct CheckError {
  std::string path;
  std::string reason;  // the system's reason, or the check's own words
};

struct CheckResult {
  // The result was handed over: no stop came and the watched folder itself could be read. It may
  // still have `errors`.
  bool completed = false;
  bool stopped = false;
  // Why the run could not complete, when it was not stopped: the watched folder could not be
  // opened or listed ("TXT_FOLDER_NOT_READ", with the folder and the reason), or a precondition
  // failed.
  std::optional<Problem> problem;
  // What could not be read, in the order met: the unread sub-folders first, then the files in the
  // walk's order.
  std::vector<CheckError> errors;
  LogCollection log;        // one entry per new, changed or deleted file (with logging on)
  std::string report_path;  // the report written, if any
  // Why the report could not be written, or not be shown; the check itself stands.
  std::optional<Problem> report_problem;
  std::vector<const FileClass*> rows;  // the records the current view lists
  int64_t files_found = 0;
  int64_t bytes_read = 0;
  // Files a quick re-check kept the fingerprint of without reading them.
  int64_t trusted = 0;
};

// Runs a check of `state`, reading everything through one handle on the watched folder, so
// nothing below it is reached through a link. When it completes, the state's working list,
// duplicate groups and counts are the new result, CheckHadErrors says whether it met errors, and
// its record is marked checked and modified. When it does not (stopped at any stage, or the
// watched folder could not be read), `state` is left exactly as it was, no report is written, and
// `problem` says what failed. Nothing is shown to the user.
CheckResult CheckSync(ProjectState& state, const CheckSettings& settings,
                      const CheckEnvironment& env);

// What the window tells whoever started a check that met errors: how many files and folders it
// could not read, and the first `max_listed` of them, each with its reason
// ("TXT_CHECK_NOT_READ", then "TXT_CHECK_NOT_READ_MORE" for the rest). Empty without errors.
std::string CheckErrorsText(const std::vector<CheckError>& errors, size_t max_listed = 5);

// Whether two records differ in size or CRC text (the modified time is never compared).
bool IsChanged(const FileClass& a, const FileClass& b);

}  // namespace bw

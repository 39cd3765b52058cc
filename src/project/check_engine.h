// A check: walk the project's folder, fingerprint every matching file (on every core), compare
// with the baseline in the walk's order, give every file its status, group duplicates, and write
// the run log's report.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/document_opener.h"
#include "platform/file_system.h"
#include "platform/progress_sink.h"
#include "platform/prompter.h"
#include "project/project_state.h"
#include "report/finish_run_log.h"
#include "report/log_collection.h"

namespace bw {

// The global stop request of the program: the stop command sets it, the running work polls it.
std::atomic<bool>& StopRequested();

// The application settings a check reads.
struct CheckSettings {
  bool include_null = true;  // INCNULL: keep zero-byte files
  bool check_double = true;  // CHECKDOUBLE: group files with equal contents
  bool exclude = false;      // EXCLUDE: the "all" view leaves out unchanged files
  RunLogSettings report;     // LOGGING, SHOWLOG, LOGPATH
};

// Where a check meets the world. Every pointer may be left null for the default.
struct CheckEnvironment {
  FileSystem* fs = nullptr;           // RealFileSystem()
  ProgressSink* progress = nullptr;   // nothing shown
  std::atomic<bool>* stop = nullptr;  // StopRequested()
  Prompter* prompter = nullptr;       // no messages
  DocumentOpener* opener = nullptr;   // reports are not opened
  unsigned threads = 0;               // fingerprinting threads; 0 = one per core
};

// A file the check could not fingerprint as it should: it is reported and keeps its last state.
struct CheckError {
  std::string path;
  std::string reason;
};

struct CheckResult {
  bool completed = false;  // the walk read every folder and no stop was requested
  bool stopped = false;
  std::string failed_folder;  // the folder that could not be read, when the walk failed
  std::string failure_reason;
  std::vector<CheckError> errors;
  LogCollection log;             // one entry per new, changed or deleted file (with logging on)
  std::string report_path;       // the report written, if any
  std::vector<FileClass*> rows;  // the records the current view lists
  int64_t files_found = 0;
  int64_t bytes_read = 0;
};

// Runs a check of `state`. When it completes, the state's working list, duplicate groups and
// counts are the new result and its record is marked checked and modified. When it does not
// (stopped, or a folder could not be read), `state` is left exactly as it was and nothing is
// reported; a failed walk is told to the user with the folder that failed.
CheckResult CheckSync(ProjectState& state, const CheckSettings& settings,
                      const CheckEnvironment& env = {});

// Whether two records differ in size or CRC text (the modified time is never compared).
bool IsChanged(const FileClass& a, const FileClass& b);

}  // namespace bw

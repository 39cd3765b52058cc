// A check as the command line runs it (for `check` and, before synchronising, `sync`): settings
// from the settings file, the project opened and validated, progress on the terminal, Ctrl+C as
// the stop request, and the project saved with acceptance when asked.
#pragma once

#include <string>

#include "app/cli/cli_context.h"
#include "platform/stop_token.h"
#include "project/check_engine.h"
#include "project/project_state.h"
#include "storage/app_settings.h"

namespace bw::cli {

struct CheckRunOptions {
  FileView view = FileView::All;
  std::string report_folder;  // --report: write the report here whatever LOGGING says
  bool background = false;    // --background: read at idle I/O and low CPU priority
  bool quick = false;         // --quick: a quick re-check for this run
  // Nothing after the check reads the baseline (the check command prints, may save, and exits):
  // the check takes its records instead of copying them (CheckEnvironment::release_baseline).
  bool release_baseline = false;
};

struct CheckRun {
  // Ctrl+C for this run and whatever follows it (saving, synchronising).
  StopToken* stop = nullptr;
  ProjectState state;
  CheckResult result;
  AppSettingsRecord settings;
  bool quick = false;  // the check was a quick re-check (--quick or the project's QUICK)
};

// Opens the project and checks it. False, with a message and exit code 2 (130 when stopped),
// when the project cannot be opened or used, or the run was stopped. True when the check ran;
// when the watched folder itself could not be read it did not complete (the problem is printed
// and the exit code is 2). Files and sub-folders it could not read are in `result.errors`.
bool RunCheck(const std::string& project, const CheckRunOptions& options, CliContext& ctx,
              CheckRun& run);

// One line per file or folder the check could not read, on standard error:
// "brindlewick-cli: error: PATH: REASON".
void PrintCheckErrors(const CheckResult& result, CliContext& ctx);

// Saves the project with the check's result as the new baseline. False (exit code 2) when the
// project file could not be written.
bool AcceptCheck(CheckRun& run, CliContext& ctx);

}  // namespace bw::cli

/*
 * Runs one command-line check and, when asked, saves its result. RunCheck reads the named project,
 * takes the settings in force, tests the window's preconditions, builds a ProjectState with the
 * loaded files as baseline, and runs CheckSync with a terminal progress line and a stop token;
 * everything it produces lands in the caller's CheckRun. PrintCheckErrors lists the entries the
 * check could not read. AcceptCheck dereferences the stop token that RunCheck fills in when it is
 * missing, so it must follow RunCheck; it writes the working files and only then makes them the
 * new baseline.
 */
#include "app/cli/check_run.h"

#include <iostream>

#include "app/cli/cli_support.h"
#include "app/cli/name_text.h"
#include "platform/file_system.h"
#include "platform/path_style.h"

namespace bw::cli {
namespace {

// The settings in force: the file's when it holds settings, else the defaults (a check never
// creates or replaces a settings file as a side effect).
AppSettingsRecord CurrentSettings(const CliContext& ctx) {
  return SettingsInForce(ctx);
}

}  // namespace

bool RunCheck(const std::string& project, const CheckRunOptions& options, CliContext& ctx,
              CheckRun& run) {
  LoadedProject loaded;
  // ReadNamedProject has already printed the problem and set exit status 2, so nothing more is
  // reported here.
  if (!ReadNamedProject(project, ctx, loaded)) return false;
  // Settings are read only after the project opened, so a project that fails never adds a settings
  // warning.
  run.settings = CurrentSettings(ctx);
  // The same preconditions the window checks before it starts a run.
  if (auto problem = CheckPreconditions(*ctx.fs, loaded.record)) {
    Fail(ctx, *problem);
    return false;
  }

  // The policy is taken from the loaded files before SetBaseline moves them away; loaded.files
  // must not be read after that move.
  run.state = ProjectState(loaded.files.policy());
  run.state.record = loaded.record;
  run.state.SetBaseline(std::move(loaded.files));
  run.state.CurrentView = options.view;

  CheckSettings settings = CheckSettingsOf(run.settings);
  // A --report folder forces logging on whatever LOGGING holds; without it, LOGGING alone decides.
  settings.report.logging = run.settings.LOGGING || !options.report_folder.empty();
  settings.report.show_log = false;  // the command line never opens a browser
  settings.quick = options.quick;
  if (!options.report_folder.empty()) {
    // The folder is made absolute from the current folder, and a "/" is appended: "reports" run in
    // /work gives "/work/reports/".
    settings.report.log_path = AbsolutePath(options.report_folder) + "/";
  }

  // A token the caller already set is kept; otherwise Ctrl+C and SIGTERM are taken over here and
  // feed the process-wide token.
  if (!run.stop) run.stop = &StopOnInterrupt();
  TerminalProgress progress;
  CheckEnvironment env(*ctx.fs, *run.stop);
  env.progress = &progress;
  env.background = options.background;
  env.release_baseline = options.release_baseline;
  run.quick = settings.quick || run.state.record.QuickCheck;
  run.result = CheckSync(run.state, settings, env);
  // The progress line is cleared before any message below, so no message is printed over it.
  progress.Finish();
  // The token is also tested directly, so a Ctrl+C that arrives just after CheckSync returns still
  // counts as stopped (exit status 130).
  if (run.result.stopped || run.stop->Requested()) {
    *ctx.err << "brindlewick-cli: check stopped; nothing was changed\n";
    ctx.exit_code = ExitStatus::Stopped;
    return false;
  }
  // An incomplete check still returns true, with exit status 2, so the caller can print the errors
  // it collected.
  if (!run.result.completed) {
    if (run.result.problem) {
      Fail(ctx, *run.result.problem);
    } else {
      ctx.exit_code = ExitStatus::Error;
    }
    return true;  // the caller may still print what it has (the errors)
  }
  if (!run.result.report_path.empty()) {
    *ctx.err << "brindlewick-cli: report written to " << EscapedName(run.result.report_path)
             << '\n';
  }
  // A report that could not be written is printed with PrintProblem, not Fail, so the exit status
  // is left as it is.
  if (run.result.report_problem) PrintProblem(ctx, *run.result.report_problem);
  return true;
}

void PrintCheckErrors(const CheckResult& result, CliContext& ctx) {
  for (const CheckError& e : result.errors) {
    *ctx.err << "brindlewick-cli: error: " << EscapedName(e.path) << ": " << EscapedName(e.reason)
             << '\n';
  }
}

bool AcceptCheck(CheckRun& run, CliContext& ctx) {
  // Tested before anything is written, so a Ctrl+C while the results were being printed prevents
  // the save.
  if (run.stop->Requested()) {  // Ctrl+C after the check: nothing is saved
    *ctx.err << "brindlewick-cli: stopped; the project was not saved\n";
    ctx.exit_code = ExitStatus::Stopped;
    return false;
  }
  CliProjectHost host;
  std::vector<AcceptedFile> accepted;
  // The save gets the same stop token, which is how a Ctrl+C during the write comes back as
  // ProjectFileStatus::Stopped.
  const ProjectFileOutcome saved = SaveFileList(run.state.record, run.state.WorkingFiles.Edit(),
                                                host, accepted, {.fs = *ctx.fs, .stop = run.stop});
  if (saved.status == ProjectFileStatus::Stopped) {
    *ctx.err << "brindlewick-cli: save stopped; the project file is unchanged\n";
    ctx.exit_code = ExitStatus::Stopped;
    return false;
  }
  if (!saved.done()) {
    Fail(ctx, saved.problem);
    *ctx.err << "brindlewick-cli: the project was not saved; the old file is unchanged\n";
    return false;
  }
  // Accept runs only after the file was written, and only with the files SaveFileList reported as
  // accepted.
  run.state.Accept(accepted);
  *ctx.err << "brindlewick-cli: saved " << run.state.record.ProjectFile << '\n';
  return true;
}

}  // namespace bw::cli

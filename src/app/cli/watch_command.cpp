// `watch PROJECT`: checks the project once, then checks every file that changes until Ctrl+C,
// and with --sync brings the target folder in step after each check.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "app/cli/name_text.h"
#include "app/cli/run_output.h"
#include "platform/change_watcher.h"
#include "project/watch_session.h"
#include "sync/sync_roots.h"
#include "sync/sync_tasks.h"
#include "text/problem_text.h"

namespace bw::cli {
namespace {

struct WatchCommandOptions {
  std::string project;
  bool sync = false;
  bool json = false;
};

const char* TroubleWord(WatchTrouble trouble) {
  switch (trouble) {
    case WatchTrouble::Overflow:
      return "overflow";
    case WatchTrouble::LimitReached:
      return "limit-reached";
    case WatchTrouble::Vanished:
      return "vanished";
    case WatchTrouble::None:
      break;
  }
  return "none";
}

nlohmann::json CountsJson(const FileCounts& c) {
  return {{"unchanged", c.Unchanged},
          {"changed", c.Changed},
          {"new", c.New},
          {"deleted", c.Deleted},
          {"duplicates", c.Duplicates}};
}

// Prints what each check found, one line per changed file, as it happens.
class WatchPrinter : public WatchListener {
 public:
  WatchPrinter(const WatchCommandOptions& options, CliContext& ctx, const StopToken& stop)
      : opt_(options), ctx_(ctx), stop_(stop) {}

  void PathsChecked(const PartialCheckResult& result) override {
    for (const PathChange& change : result.changes) {
      if (opt_.json) {
        nlohmann::json line = {{"event", StatusWord(change.status)}};
        SetName(line, "path", change.path);
        *ctx_.out << JsonLine(line) << '\n';
      } else {
        *ctx_.out << StatusWord(change.status) << '\t' << EscapedName(change.path) << '\n';
      }
    }
    PrintErrors(result.errors);
    EndIfUnread();
  }

  void FullyChecked(const CheckResult& result, WatchTrouble trouble) override {
    if (result.problem) PrintProblem(ctx_, *result.problem);
    PrintErrors(result.errors);
    if (!result.completed) return;
    if (opt_.json) {
      nlohmann::json line = {{"event", "full-check"},
                             {"reason", TroubleWord(trouble)},
                             {"summary", CountsJson(state_->counts)}};
      *ctx_.out << JsonLine(line) << '\n';
    } else {
      *ctx_.out << "full-check\t" << TroubleWord(trouble) << '\t' << state_->getStatString()
                << '\n';
    }
    EndIfUnread();
  }

  void Told(WatchTrouble, const std::string& text) override {
    *ctx_.err << "brindlewick-cli: " << text << '\n';
  }

  void AfterCheck(ProjectState& state) override {
    state_ = &state;
    if (opt_.sync) Synchronise(state);
  }

  void SetState(ProjectState& state) { state_ = &state; }

  // Brings the target in step with the statuses of the last check, as an unattended `sync`
  // does: nothing is asked, and nothing is deleted in bulk.
  void Synchronise(ProjectState& state) {
    SyncPlanOptions options;
    options.check_completed = state.CheckReadEverything();
    options.unattended = true;
    options.mass_delete = MassDeletePolicy::Withhold;
    SyncEnvironment env(*ctx_.fs, stop_);
    const SyncResult result = StartSynchronization(state, state.record.Rules, options, env);
    if (result.problem) PrintProblem(ctx_, *result.problem);
    if (!result.deletions_withheld.empty()) {
      *ctx_.err << "brindlewick-cli: " << kDeletionsWithheldMessage << result.deletions_withheld
                << '\n';
    }
    PrintSync(result);
    // What failed is tried again by the next synchronisation.
    std::vector<PendingSyncAction> dropped;
    std::vector<PendingSyncAction> pending = UpdatePendingSync(state, result, &dropped);
    PrintDroppedRetries(dropped, *ctx_.err);
    if (pending != state.record.PendingSync) {
      std::string why;
      if (!StorePendingSync(state.record.ProjectFile, pending, *ctx_.fs, &why)) {
        *ctx_.err << "brindlewick-cli: the actions to retry could not be kept in "
                  << EscapedName(state.record.ProjectFile) << " (" << EscapedName(why) << ")\n";
      }
      state.record.PendingSync = std::move(pending);
    }
  }

 private:
  // Watching goes on only while someone reads what it prints: output that could not be written
  // (a full disk, a reader that went) ends it as Ctrl+C would.
  void EndIfUnread() {
    ctx_.out->flush();
    if (!*ctx_.out) StopAsOnInterrupt();
  }

  void PrintErrors(const std::vector<CheckError>& errors) {
    for (const CheckError& e : errors) {
      *ctx_.err << "brindlewick-cli: error: " << EscapedName(e.path) << ": "
                << EscapedName(e.reason) << '\n';
    }
  }

  void PrintSync(const SyncResult& result) {
    const bool nothing = result.actions.empty() && !result.problem;
    if (nothing) return;  // a check that changed nothing to copy says nothing more
    if (opt_.json) {
      nlohmann::json line = {{"event", "sync"},
                             {"completed", result.completed},
                             {"error", result.problem ? ProblemText(*result.problem) : ""},
                             {"actions", SyncActionsJson(result)},
                             {"counts", SyncCountsJson(result)}};
      *ctx_.out << JsonLine(line) << '\n';
    } else {
      for (const auto& a : result.actions) {
        *ctx_.out << "sync\t" << SyncOutcomeWord(a.outcome) << '\t' << SyncActionWord(a.action)
                  << '\t' << EscapedName(a.source) << '\t' << EscapedName(a.target);
        if (!a.reason.empty()) *ctx_.out << '\t' << EscapedName(a.reason);
        *ctx_.out << '\n';
      }
      *ctx_.out << "sync\t" << SyncCountsLine(result) << '\n';
    }
    EndIfUnread();
  }

  const WatchCommandOptions& opt_;
  CliContext& ctx_;
  const StopToken& stop_;
  ProjectState* state_ = nullptr;
};

void RunWatchCommand(const WatchCommandOptions& opt, CliContext& ctx) {
  LoadedProject loaded;
  if (!ReadNamedProject(opt.project, ctx, loaded)) return;
  const AppSettingsRecord app = SettingsInForce(ctx);
  if (auto problem = CheckPreconditions(*ctx.fs, loaded.record)) {
    Fail(ctx, *problem);
    return;
  }
  if (opt.sync) {
    if (loaded.record.TargetPath.empty()) {
      Fail(ctx, "error: " + loaded.record.ProjectFile + ": the project has no target folder");
      return;
    }
    if (auto problem = SyncFoldersProblem(*ctx.fs, loaded.record.Path, loaded.record.TargetPath)) {
      Fail(ctx, "error: " + *problem);
      return;
    }
  }
  ProjectState state(loaded.files.policy());
  state.record = loaded.record;
  state.SetBaseline(std::move(loaded.files));

  StopToken& stop = StopOnInterrupt();
  // Watching starts before the first check, so nothing that changes meanwhile is missed.
  std::unique_ptr<ChangeWatcher> watcher = MakeHostChangeWatcher();
  if (auto problem = watcher->Start(state.record.Path, state.record.IncludeSubfolders)) {
    std::string text = "error: " + state.record.Path + ": cannot watch: " + problem->reason;
    if (problem->limit_reached) text += "\n" + WatchTroubleText(WatchTrouble::LimitReached);
    Fail(ctx, text);
    return;
  }
  WakeOnInterrupt(watcher->WakeFd());
  const size_t folders = watcher->WatchedFolders();
  if (opt.json) {
    nlohmann::json line = {{"event", "watching"}, {"folders", folders}};
    SetName(line, "path", state.record.Path);
    *ctx.out << JsonLine(line) << '\n';
  } else {
    *ctx.out << "watching\t" << EscapedName(state.record.Path) << '\t' << folders
             << (folders == 1 ? " folder" : " folders") << '\n';
  }
  ctx.out->flush();
  if (!*ctx.out) {
    WakeOnInterrupt(-1);
    return;  // nobody reads: the output's failure is the outcome
  }

  CheckSettings settings = CheckSettingsOf(app);
  settings.report.logging = false;  // a report per change would bury the one that matters
  settings.report.show_log = false;
  CheckEnvironment env(*ctx.fs, stop);
  WatchPrinter printer(opt, ctx, stop);
  printer.SetState(state);
  const CheckResult first = CheckSync(state, settings, env);
  if (stop.Requested()) {
    WakeOnInterrupt(-1);
    ctx.exit_code = ExitStatus::Success;
    return;
  }
  if (!first.completed) {
    WakeOnInterrupt(-1);
    if (first.problem) {
      Fail(ctx, *first.problem);
    } else {
      ctx.exit_code = ExitStatus::Error;
    }
    return;
  }
  printer.FullyChecked(first, WatchTrouble::None);
  printer.AfterCheck(state);

  // The checks the changes trigger read in the background: nobody is waiting on them.
  env.background = true;
  const WatchEnd end = RunWatch(*watcher, state, settings, env, printer);
  WakeOnInterrupt(-1);
  // Stopping is how a watch ends; only a folder that went is worth attention.
  ctx.exit_code = end == WatchEnd::Vanished ? ExitStatus::Attention : ExitStatus::Success;
}

}  // namespace

void AddWatchCommand(CLI::App& app, CliContext& ctx) {
  auto opt = std::make_shared<WatchCommandOptions>();
  CLI::App* sub = app.add_subcommand(
      "watch",
      "Check a project, then check every file as it changes until Ctrl+C, one line per new, "
      "changed or deleted file (exit status 0 when stopped, 1 when the watched folder went, 2 "
      "when watching could not start). The project itself is not saved.");
  sub->add_option("PROJECT", opt->project, "The project file")->required();
  sub->add_flag("--sync", opt->sync,
                "Bring the target folder in step after every check, asking nothing and deleting "
                "nothing in bulk");
  sub->add_flag("--json", opt->json, "Print one JSON object per line instead of text lines");
  sub->callback([opt, &ctx] { RunWatchCommand(*opt, ctx); });
}

}  // namespace bw::cli

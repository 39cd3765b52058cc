// `sync PROJECT`: checks the project, then brings its target folder in step under its rules.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/cli/check_run.h"
#include "app/cli/cli_support.h"
#include "app/cli/commands.h"
#include "app/cli/name_text.h"
#include "app/cli/run_output.h"
#include "platform/path_text.h"
#include "platform/release_memory.h"
#include "platform/thread_priority.h"
#include "project/project_file.h"
#include "sync/sync_roots.h"
#include "sync/sync_tasks.h"
#include "text/lang_text.h"
#include "text/problem_text.h"

namespace bw::cli {
namespace {

struct SyncOptions {
  std::string project;
  bool dry_run = false;
  bool yes = false;
  bool json = false;
  bool allow_empty_source = false;
  bool allow_mass_delete = false;
  bool background = false;
  int64_t max_delete = -1;               // not given
  std::optional<DeletionMode> deletion;  // the project's when not given
  bool quick = false;
};

// Clears the progress line before a question or message takes the terminal.
class ClearingPrompter : public Prompter {
 public:
  ClearingPrompter(Prompter& inner, TerminalProgress& progress)
      : inner_(inner), progress_(progress) {}
  MessageAnswer Show(const std::string& prompt, const std::string& title, MessageButtons buttons,
                     MessageIcon icon) override {
    progress_.Finish();
    return inner_.Show(prompt, title, buttons, icon);
  }

 private:
  Prompter& inner_;
  TerminalProgress& progress_;
};

void PrintPlan(const SyncCollection& plan, bool json, CliContext& ctx) {
  if (json) {
    // Action by action, in the order a JSON object sorts its members.
    JsonObjectWriter out(*ctx.out);
    out.BeginArray("actions");
    for (const auto& item : plan) {
      nlohmann::json action = {{"action", SyncActionWord(item->Action())},
                               {"skip_reason", item->SkipReason()},
                               {"up_to_date", item->UpToDate()},
                               {"size", item->FileSize()}};
      SetName(action, "source", item->FileName());
      SetName(action, "target", item->TargetFile());
      if (item->Action() == SyncAction::Move)
        SetName(action, "moved_from", item->MovedFromTarget());
      out.Item(action);
    }
    out.EndArray();
    out.Member("deletions_withheld", plan.DeletionsWithheld);
    out.Member("dry_run", true);
    out.End();
    return;
  }
  for (const auto& item : plan) {
    if (!item->SkipReason().empty()) {
      *ctx.out << "skipped\t";
    } else if (item->UpToDate()) {
      *ctx.out << "up-to-date\t";
    }
    *ctx.out << SyncActionWord(item->Action()) << '\t' << EscapedName(item->FileName()) << '\t'
             << EscapedName(item->TargetFile());
    if (item->Action() == SyncAction::Move)
      *ctx.out << '\t' << EscapedName(item->MovedFromTarget());
    if (!item->SkipReason().empty()) *ctx.out << '\t' << EscapedName(item->SkipReason());
    *ctx.out << '\n';
  }
}

void PrintResult(const SyncResult& result, bool json, CliContext& ctx) {
  if (json) {
    // Action by action, in the order a JSON object sorts its members.
    JsonObjectWriter out(*ctx.out);
    WriteSyncActions(out, result);
    out.Member("completed", result.completed);
    out.Member("counts", SyncCountsJson(result));
    out.Member("dry_run", false);
    out.Member("error", result.problem ? ProblemText(*result.problem) : "");
    out.Member("stopped", result.stopped);
    out.End();
    return;
  }
  std::ostream& out = *ctx.out;
  for (const auto& a : result.actions) {
    switch (a.outcome) {
      case SyncOutcome::Copied:
        out << "copied\t" << EscapedName(a.source) << '\t' << EscapedName(a.target) << '\n';
        break;
      case SyncOutcome::Moved:
        out << "moved\t" << EscapedName(a.moved_from) << '\t' << EscapedName(a.target) << '\n';
        break;
      case SyncOutcome::Deleted:
        out << "deleted\t" << EscapedName(a.target) << '\n';
        break;
      default:
        out << SyncOutcomeWord(a.outcome) << '\t' << SyncActionWord(a.action) << '\t'
            << EscapedName(a.source) << '\t' << EscapedName(a.target) << '\t'
            << EscapedName(a.reason) << '\n';
    }
  }
  out << SyncCountsLine(result) << '\n';
}

void RunSyncCommand(const SyncOptions& opt, CliContext& ctx) {
  CheckRun run;
  CheckRunOptions run_options;
  run_options.background = opt.background;
  run_options.quick = opt.quick;
  // The plan and the copies read the check's working list only (the project is not saved).
  run_options.release_baseline = true;
  if (!RunCheck(opt.project, run_options, ctx, run)) return;  // exit code, message given
  // The copies that follow read and write at the same low priority; the program ends with them.
  if (opt.background) LowerThreadPriority(true);
  if (!run.result.completed) {
    // Without the watched folder there is nothing to synchronise from.
    *ctx.err << "brindlewick-cli: the check did not complete; nothing was synchronised\n";
    return;
  }
  PrintCheckErrors(run.result, ctx);
  // What the check lists for a view and its duplicate groups are not synchronised: at a million
  // files they would take room the plan needs.
  ReleaseMemory(run.result.rows);
  run.state.DuplicateGroups = {};
  // Files the check could not read were not synchronised either: that needs attention.
  const ExitStatus done = run.result.errors.empty() ? ExitStatus::Success : ExitStatus::Attention;
  const ProjectDefinition& record = run.state.record;
  TerminalPrompter terminal(*ctx.err, opt.yes);
  if (record.TargetPath.empty()) {
    Fail(ctx, "error: " + record.ProjectFile + ": the project has no target folder");
    return;
  }
  if (!ValidFolderPath(record.TargetPath)) {
    ShowMessage(terminal, LangText("TXT_FOLDER_NOT_EXIST2"), "", MessageButtons::Ok,
                MessageIcon::Critical);
    ctx.exit_code = ExitStatus::Error;
    return;
  }
  if (auto problem = SyncFoldersProblem(*ctx.fs, record.Path, record.TargetPath)) {
    Fail(ctx, "error: " + *problem);
    return;
  }

  SyncRules rules = record.Rules;
  if (opt.deletion) rules.Deletion = *opt.deletion;
  SyncPlanOptions plan_options;
  // A check that could not read everything says nothing sure about what is missing.
  plan_options.check_completed = run.state.CheckReadEverything();
  plan_options.unattended = !opt.allow_empty_source;
  if (opt.max_delete >= 0) plan_options.max_deletions = static_cast<size_t>(opt.max_delete);
  // A run that would delete most of the target asks whoever sits at the terminal; a script (or
  // --yes, which agrees to single files, not to emptying the target) deletes nothing then.
  plan_options.mass_delete = opt.allow_mass_delete              ? MassDeletePolicy::Allow
                             : opt.yes || !isatty(STDIN_FILENO) ? MassDeletePolicy::Withhold
                                                                : MassDeletePolicy::Ask;
  // Planning looks files up by name only for the actions kept for retrying, and what is kept
  // after the run is found in one walk of the list (UpdatePendingSync): without any kept, the
  // working list's index is not needed again.
  if (record.PendingSync.empty()) run.state.WorkingFiles.Edit().DropIndex();
  const StopToken& stop = *run.stop;
  if (opt.dry_run) {
    // A dry run asks nothing: what the guard would ask about is shown withheld.
    if (plan_options.mass_delete == MassDeletePolicy::Ask) {
      plan_options.mass_delete = MassDeletePolicy::Withhold;
    }
    auto plan = PrepareSyncPlan(run.state, rules, plan_options, *ctx.fs, nullptr, &stop);
    if (!plan || stop.Requested()) {
      *ctx.err << "brindlewick-cli: stopped\n";
      ctx.exit_code = ExitStatus::Stopped;
      return;
    }
    if (!plan->DeletionsWithheld.empty()) {
      *ctx.err << "brindlewick-cli: " << kDeletionsWithheldMessage << plan->DeletionsWithheld
               << '\n';
    }
    PrintPlan(*plan, opt.json, ctx);
    ctx.exit_code = done;
    for (const auto& item : *plan) {
      if (!item->SkipReason().empty()) ctx.exit_code = ExitStatus::Attention;
    }
    return;
  }

  TerminalProgress progress;
  ClearingPrompter prompter(terminal, progress);
  SyncEnvironment env(*ctx.fs, stop);
  env.progress = &progress;
  env.prompter = &prompter;
  const SyncResult result = StartSynchronization(run.state, rules, plan_options, env);
  progress.Finish();
  if (result.problem) {
    Fail(ctx, *result.problem);
    return;
  }
  if (!result.deletions_withheld.empty()) {
    *ctx.err << "brindlewick-cli: " << kDeletionsWithheldMessage << result.deletions_withheld
             << '\n';
  }
  PrintResult(result, opt.json, ctx);
  // What failed is tried again by the next synchronisation, even after the check is accepted.
  std::vector<PendingSyncAction> dropped;
  const std::vector<PendingSyncAction> pending = UpdatePendingSync(run.state, result, &dropped);
  PrintDroppedRetries(dropped, *ctx.err);
  bool kept = true;
  if (pending != record.PendingSync) {
    std::string why;
    if (!StorePendingSync(record.ProjectFile, pending, *ctx.fs, &why)) {
      *ctx.err << "brindlewick-cli: the actions to retry could not be kept in "
               << EscapedName(record.ProjectFile) << " (" << EscapedName(why) << ")\n";
      kept = false;
    }
  }
  if (result.stopped) {
    *ctx.err << "brindlewick-cli: synchronisation stopped\n";
    ctx.exit_code = ExitStatus::Stopped;
    return;
  }
  ctx.exit_code = result.AllDone() && kept ? done : ExitStatus::Attention;
}

}  // namespace

void AddSyncCommand(CLI::App& app, CliContext& ctx) {
  auto opt = std::make_shared<SyncOptions>();
  CLI::App* sub = app.add_subcommand(
      "sync",
      "Check a project, then bring its target folder in step under the project's rules (exit "
      "status 0 when every action was done, 1 when some were skipped or failed or the check could "
      "not read some files or folders, 2 on an error before any action, 130 when stopped). The "
      "project itself is not saved.");
  sub->add_option("PROJECT", opt->project, "The project file")->required();
  sub->add_flag("--dry-run", opt->dry_run, "Print the planned actions and change nothing");
  sub->add_flag("--yes", opt->yes, "Answer Yes to every overwrite or delete question");
  sub->add_flag("--json", opt->json, "Print one JSON object instead of lines");
  sub->add_flag("--background", opt->background,
                "Check and copy at idle disk and low processor priority, for scheduled runs");
  sub->add_flag("--quick", opt->quick,
                "Check quickly: trust files whose size, time and identity are those of the last "
                "accepted check");
  sub->add_flag("--allow-empty-source", opt->allow_empty_source,
                "Delete even when the watched folder was found empty (normally refused, since "
                "an unmounted drive looks like that)");
  sub->add_flag("--allow-mass-delete", opt->allow_mass_delete,
                "Delete even when the run would delete more than half of the files the target "
                "holds from the project (normally asked at a terminal, refused otherwise)");
  sub->add_option("--max-delete", opt->max_delete,
                  "Delete nothing when the run would delete more than N files (replaces the "
                  "more-than-half rule)")
      ->check(CLI::NonNegativeNumber);
  AddDeletionOption(
      *sub, [opt](DeletionMode mode) { opt->deletion = mode; },
      "What becomes of deleted and replaced target files in this run: trash, "
      "versions or permanent (the project's choice otherwise)");
  sub->callback([opt, &ctx] { RunSyncCommand(*opt, ctx); });
}

}  // namespace bw::cli

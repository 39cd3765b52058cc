#include "sync/sync_tasks.h"

#include "platform/make_path.h"
#include "platform/path_text.h"
#include "sync/sync_roots.h"
#include "text/lang_text.h"

namespace bw {

SyncResult StartSynchronization(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options, const SyncEnvironment& env) {
  std::atomic<bool>& stop = env.stop ? *env.stop : StopRequested();
  ProgressSink& progress = env.progress ? *env.progress : NullProgress();
  SyncStatusSink& status = env.status ? *env.status : NullSyncStatus();
  FileSystem& fs = env.fs ? *env.fs : RealFileSystem();

  stop.store(false);
  status.UpdateCommandStates(2);
  progress.AddTask(LangText("TXT_SYNC_COLLECTION"));
  status.SetStatusText(true, LangText("TXT_SYNCRO1"));
  progress.FullView();

  SyncResult result;
  if (auto problem =
          SyncFoldersProblem(fs, state.record.Path, state.record.TargetPath, options.style)) {
    result.error = *problem;
    if (env.prompter) {
      ShowMessage(*env.prompter, kSyncRefusedMessage + *problem + ".", "", MessageButtons::Ok,
                  MessageIcon::Critical);
    }
  } else if (auto plan = BuildSyncPlan(state, rules, options, &progress, &stop)) {
    if (!plan->DeletionsWithheld.empty() && env.prompter) {
      ShowMessage(*env.prompter, kDeletionsWithheldMessage + plan->DeletionsWithheld + ".", "",
                  MessageButtons::Ok, MessageIcon::Exclamation);
    }
    progress.AddTask(LangText("TXT_SYNC_COLL2"));
    result = SyncExecutor(*plan, rules, env);
  } else {
    result.stopped = true;
  }
  status.UpdateCommandStates(1);
  status.EndRun();
  return result;
}

SyncResult StartSync(const ProjectState& state, const SyncRules& rules,
                     const SyncPlanOptions& options, const SyncEnvironment& env, bool minimised) {
  if (!ValidFolderPath(state.record.TargetPath, options.style)) {
    SyncResult refused;
    refused.error = LangText("TXT_FOLDER_NOT_EXIST2");
    if (env.prompter && !minimised) {
      ShowMessage(*env.prompter, refused.error, "", MessageButtons::Ok, MessageIcon::Critical);
    }
    return refused;
  }
  return StartSynchronization(state, rules, options, env);
}

void StopSync(std::atomic<bool>& stop) {
  // The folder walk polls the same flag, so one store stops a check at its next entry.
  stop.store(true);
}

std::optional<CheckResult> RunSync(ProjectState& state, const CheckSettings& settings,
                                   const CheckEnvironment& env) {
  FileSystem& fs = env.fs ? *env.fs : RealFileSystem();
  const char* problem = nullptr;
  if (!FolderExists(fs, state.record.Path)) {
    problem = "TXT_FOLDER_NOT_EXIST";
  } else if (!state.record.AllFiles && state.record.FileTypes.empty()) {
    problem = "TXT_FILETYPE_NOT_EXIST";
  }
  if (problem) {
    if (env.prompter) {
      ShowMessage(*env.prompter, LangText(problem), "", MessageButtons::Ok, MessageIcon::Critical);
    }
    return std::nullopt;
  }
  return CheckSync(state, settings, env);
}

}  // namespace bw

#include "sync/sync_plan.h"

#include "platform/path_text.h"

namespace bw {
namespace {

std::optional<SyncAction> ActionFor(FileStatus status, const SyncRules& rules) {
  switch (status) {
    case FileStatus::Deleted:
      if (rules.SyncDelete) return SyncAction::Delete;
      break;
    case FileStatus::Changed:
      if (rules.SyncModified) return SyncAction::Copy;
      break;
    case FileStatus::New:
      if (rules.SyncNew) return SyncAction::Copy;
      break;
    case FileStatus::Unchanged:
      if (rules.SyncAllNew) return SyncAction::CopyUnchanged;
      break;
    case FileStatus::None:
      break;
  }
  return std::nullopt;
}

// The check found no file at all where the baseline holds some.
bool FoundNothing(const ProjectState& state) {
  if (!state.WorkingFromCheck || state.BaselineFiles.Count() == 0) return false;
  for (const FileClass& f : state.WorkingFiles) {
    if (f.DoExist) return false;
  }
  return true;
}

}  // namespace

void SetTargetPath(SyncClass& item, const SyncRoots& roots, const SyncCollection& plan) {
  const PathStyle style = plan.style();
  item.TargetFolder = plan.ParsePath(item.getRemotePath(roots.source(), roots.target(), style));
  item.TargetFile =
      CollapseSeparators(item.TargetFolder + Separator(style) + item.getFileName(style), style);
}

std::optional<SyncCollection> BuildSyncPlan(const ProjectState& state, const SyncRules& rules,
                                            const SyncPlanOptions& options, ProgressSink* progress,
                                            const StopToken* stop) {
  ProgressSink& sink = progress ? *progress : NullProgress();
  const std::string& target = options.target ? *options.target : state.record.TargetPath;
  const SyncRoots roots(state.record.Path, target, options.style);
  SyncCollection plan(state.WorkingFiles.policy(), options.style);
  plan.SourceRoot = state.record.Path;
  plan.TargetRoot = target;

  const char* withheld = nullptr;
  if (!options.check_completed) {
    withheld = kIncompleteCheckCause;
  } else if (options.unattended && FoundNothing(state)) {
    withheld = kEmptySourceCause;
  }

  sink.SetMax(static_cast<int64_t>(state.WorkingFiles.Count()));
  sink.SetValue(0);
  int64_t counter = 0;
  for (const FileClass& f : state.WorkingFiles) {
    if (stop && stop->Requested()) return std::nullopt;
    ++counter;
    if (auto action = ActionFor(f.Tag, rules)) {
      if (SyncClass* item = plan.Add(f.FileName, *action)) {
        item->FileSize = f.FileSize;
        item->CRC = f.CRC;
        item->FileModified = f.FileModified;
        SetTargetPath(*item, roots, plan);
        if (!roots.HoldsSource(item->FileName)) {
          item->SkipReason = kOutsideSourceFolder;
        } else if (!roots.HoldsTarget(item->TargetFile)) {
          // A textual swap can land elsewhere, e.g. a share target whose leading pair of
          // separators was collapsed.
          item->SkipReason = kOutsideTargetFolder;
        } else if (withheld && *action == SyncAction::Delete) {
          item->SkipReason = std::string("not deleted: ") + withheld;
          plan.DeletionsWithheld = withheld;
        } else if (options.left_out.count(item->FileName)) {
          item->SkipReason = kLeftOutReason;
        }
      }
    }
    sink.SetValue(counter);
  }
  if (stop && stop->Requested()) return std::nullopt;  // a stop during the last file counts too
  return plan;
}

std::optional<SyncCollection> PrepareSyncPlan(const ProjectState& state, const SyncRules& rules,
                                              const SyncPlanOptions& options, FileSystem& fs,
                                              ProgressSink* progress, const StopToken* stop) {
  std::optional<SyncCollection> plan = BuildSyncPlan(state, rules, options, progress, stop);
  (void)fs;
  return plan;
}

}  // namespace bw

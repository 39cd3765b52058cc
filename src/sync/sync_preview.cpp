/*
 * Counts what a synchronisation plan would do, for the dialog and the dry run. PreviewSync counts
 * the plan built from the statuses alone, while PreviewSyncPlan first refuses a bad pair of
 * folders and then counts the plan prepared against the target folder.
 */
#include "sync/sync_preview.h"

#include "platform/path_text.h"
#include "sync/sync_roots.h"

namespace bw {

// Each action falls in exactly one bucket, tested in this order: refused, up to date, move, copy,
// and anything else as a deletion. So a withheld deletion counts only as refused, and an
// up-to-date copy never adds to copy_bytes.
SyncPreview CountPlan(const SyncCollection& plan) {
  SyncPreview preview;
  for (const auto& item : plan) {
    if (!item->SkipReason().empty()) {
      ++preview.refused;
    } else if (item->UpToDate()) {
      ++preview.up_to_date;
    } else if (item->Action() == SyncAction::Move) {
      ++preview.moves;
    } else if (IsCopy(item->Action())) {
      ++preview.copies;
      preview.copy_bytes += item->FileSize();
    } else {
      ++preview.deletions;
      preview.delete_bytes += item->FileSize();
    }
  }
  return preview;
}

SyncPreview PreviewSync(const ProjectState& state, const SyncRules& rules,
                        const SyncPlanOptions& options) {
  // Without a stop flag the builder always finishes.
  const std::optional<SyncCollection> plan = BuildSyncPlan(state, rules, options);
  return plan ? CountPlan(*plan) : SyncPreview{};
}

SyncPlanPreview PreviewSyncPlan(const ProjectState& state, const SyncRules& rules,
                                const SyncPlanOptions& options, FileSystem& fs,
                                const StopToken* stop) {
  SyncPlanPreview preview;
  // A target typed in the dialog wins over the one stored in the project.
  const std::string& target = options.target ? *options.target : state.record.TargetPath;
  if (!ValidFolderPath(target, options.style)) {
    preview.refusal = Problem{"TXT_FOLDER_NOT_EXIST2", {}, {}, {}};
    return preview;
  }
  if (auto problem = SyncFoldersProblem(fs, state.record.Path, target, options.style)) {
    preview.refusal = SyncRefusal(*problem);
    return preview;
  }
  // A stop leaves the plan empty and the counts at zero, with no refusal either.
  preview.plan = PrepareSyncPlan(state, rules, options, fs, nullptr, stop);
  if (preview.plan) preview.counts = CountPlan(*preview.plan);
  return preview;
}

}  // namespace bw

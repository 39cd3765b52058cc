#include "sync/sync_preview.h"

namespace bw {

SyncPreview PreviewSync(const ProjectState& state, const SyncRules& rules,
                        const SyncPlanOptions& options) {
  SyncPreview preview;
  // Without a stop flag the builder always finishes.
  const std::optional<SyncCollection> plan = BuildSyncPlan(state, rules, options);
  if (!plan) return preview;
  for (const auto& item : *plan) {
    if (!item->SkipReason.empty()) {
      ++preview.refused;
    } else if (IsCopy(item->Action)) {
      ++preview.copies;
    } else {
      ++preview.deletions;
    }
  }
  return preview;
}

}  // namespace bw

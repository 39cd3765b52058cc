// Carries out a synchronisation plan in the target folder: copies through a temporary name,
// deletions, the two questions, progress and the stop request. Each action is checked again
// just before it is carried out (still inside the two folders, source unchanged since the check),
// and each outcome is recorded; a failure never ends the run.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/progress_sink.h"
#include "platform/prompter.h"
#include "platform/stop_token.h"
#include "project/project_state.h"
#include "sync/sync_collection.h"
#include "sync/sync_plan.h"
#include "sync/sync_result.h"
#include "sync/sync_status_sink.h"

namespace bw {

// Where a synchronisation meets the world: the disk and the run's stop request, which its owner
// passes in (the engine only reads it), plus optional progress, status and questions.
struct SyncEnvironment {
  SyncEnvironment(FileSystem& file_system, const StopToken& stop_token)
      : fs(file_system), stop(stop_token) {}
  FileSystem& fs;
  const StopToken& stop;
  ProgressSink* progress = nullptr;  // nothing shown
  SyncStatusSink* status = nullptr;  // nothing shown
  Prompter* prompter = nullptr;      // nobody to ask: every question is answered No
  // When the check the plan was made from began (nanoseconds since the Unix epoch; 0: unknown).
  // A source whose status changed since a second before it may have changed after it was read
  // within the second its time text names: its bytes, not its time, say whether it is as
  // checked. Unknown, the time text alone says so.
  int64_t checked_from_ns = 0;
  // The files that check read within a second of their last change, with the times it saw: one
  // whose times are still those was not changed since, whatever its status change time says.
  const RecentReads* recently_read = nullptr;
};

// The two fixed questions; "%FILE%" stands for the full target path.
inline constexpr char kOverwriteQuestion[] = "Are you sure you want to overwrite %FILE%?";
inline constexpr char kDeleteQuestion[] = "Are you sure you want to delete %FILE%?";

// Whether the source `source` below `source_folder` was last written at least one whole second
// after the target `target` below `target_folder`; true as well when either time cannot be read
// (no target yet, for instance). Neither is looked up through a link.
bool SourceIsNewer(FolderHandle& target_folder, std::string_view target,
                   FolderHandle& source_folder, std::string_view source);

// Carries out `plan` under `rules` (SyncOnlyNewer, SyncWarning). Polls the stop request before
// every action. Refuses the whole plan before any action (`problem` says why) when its folders
// are equal, nested or not absolute, or when either cannot be opened (the target folder is
// created first when it does not exist). Both are opened once, and every action reads, writes
// and deletes only through those two open folders, never through a link below them.
// `completed` is true when every action was visited.
SyncResult SyncExecutor(SyncCollection& plan, const SyncRules& rules, const SyncEnvironment& env);

}  // namespace bw

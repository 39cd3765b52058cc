// Carries out a synchronisation plan in the target folder: copies through a temporary name,
// deletions, the two questions, progress and the stop request. Each action is checked again
// just before it is carried out (still inside the two folders, source unchanged since the check),
// and each outcome is recorded; a failure never ends the run.
#pragma once

#include <atomic>
#include <string>

#include "platform/file_system.h"
#include "platform/progress_sink.h"
#include "platform/prompter.h"
#include "sync/sync_collection.h"
#include "sync/sync_plan.h"
#include "sync/sync_result.h"
#include "sync/sync_status_sink.h"

namespace bw {

// Where a synchronisation meets the world. Every pointer may be left null for the default.
struct SyncEnvironment {
  FileSystem* fs = nullptr;           // RealFileSystem()
  ProgressSink* progress = nullptr;   // nothing shown
  SyncStatusSink* status = nullptr;   // nothing shown
  Prompter* prompter = nullptr;       // no messages, and every question is answered No
  std::atomic<bool>* stop = nullptr;  // StopRequested()
};

// The two fixed questions; "%FILE%" stands for the full target path.
inline constexpr char kOverwriteQuestion[] = "Are you sure you want to overwrite %FILE%?";
inline constexpr char kDeleteQuestion[] = "Are you sure you want to delete %FILE%?";

// Whether the source was last written at least one whole second after the target; true as well
// when either time cannot be read (no target yet, for instance).
bool SourceIsNewer(FileSystem& fs, const std::string& target, const std::string& source);

// Carries out `plan` under `rules` (SyncOnlyNewer, SyncWarning). Polls the stop request between
// actions. Refuses the whole plan, before any action and with a message, when its folders are
// equal, nested or not absolute. `completed` is true when every action was visited.
SyncResult SyncExecutor(SyncCollection& plan, const SyncRules& rules,
                        const SyncEnvironment& env = {});

}  // namespace bw

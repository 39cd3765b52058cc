// What becomes of a target file that a synchronisation deletes or replaces, as the project's
// DeletionMode says: moved to the trash of the target's volume, moved to a dated versions folder
// inside the target folder, or deleted for good. The executor only calls this; every step goes
// through the open target folder, and a move that cannot be made fails the action rather than
// turning into a deletion.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/trash_location.h"
#include "project/project_definition.h"

namespace bw {

// The folder, directly in the target folder, that Versions mode keeps the old files in.
inline constexpr char kVersionsFolder[] = ".brindlewick-versions";

// Whether the target-relative path ('/' between levels) is the versions folder or lies in it, in
// any letter case (a target on a case-blind disk reaches it under any). A synchronisation never
// acts there.
bool InVersionsFolder(std::string_view relative);

// The n-th name (n >= 2) tried for `name` where it is taken: "name.2.ext", "name.2" without an
// extension, ".hidden.2" for a name that is only an extension.
std::string NumberedName(std::string_view name, int n);

// "[Trash Info]" text for a file deleted from `path` at `when` (local time): the path's bytes
// percent-encoded except letters, digits, "-_.~" and "/".
std::string TrashInfoText(std::string_view path, std::time_t when);

// The versions folder's level for a run that started at `when` (local time):
// "YYYY-MM-DD HH.MM.SS".
std::string VersionsStamp(std::time_t when);

// Not for several threads at once: the executor carries out one action at a time.
class TargetDisposal {
 public:
  // `target` is the open target folder, `target_path` the path it was opened by, `run_start` the
  // moment the run began (it names the run's versions folder). `home_trash` is where the home
  // trash is (CurrentHomeTrashFolder() outside tests).
  TargetDisposal(DeletionMode mode, FileSystem& fs, FolderHandle& target, std::string target_path,
                 std::time_t run_start, std::string home_trash = CurrentHomeTrashFolder());

  DeletionMode mode() const { return mode_; }

  // Takes the file `relative` out of the target folder. True with `note` saying where it went
  // ("moved to the trash: PATH"; "" when deleted for good); false with the reason in `error`, the
  // file left where it was.
  bool Dispose(std::string_view relative, std::string& note, FsError* error = nullptr);

  // For a copy over `relative`: the hook that disposes of the old file once the new one is
  // complete, setting `note` when it ran. Empty for a permanent deletion: the copy renames over
  // the old file as it always did.
  ReplaceHook BeforeReplace(std::string relative, std::string& note);

  // The clock the trash's deletion dates come from; std::time outside tests.
  void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

 private:
  bool ToTrash(std::string_view relative, std::string& note, FsError* error);
  bool ToVersions(std::string_view relative, std::string& note, FsError* error);
  // Finds and opens the trash on first use; the reason when there is none.
  std::optional<std::string> FindTrash();

  DeletionMode mode_;
  FileSystem& fs_;
  FolderHandle& target_;
  std::string target_path_;
  std::time_t run_start_;
  std::string home_trash_;
  std::function<std::time_t()> clock_;
  bool trash_looked_for_ = false;
  std::optional<OpenTrash> trash_;
  std::string trash_problem_;
  std::string real_target_;  // the target folder's path without links, for the trash's record
};

}  // namespace bw

// The settings of one open project, and the table of them indexed by window id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// What becomes of a target file that a synchronisation deletes or overwrites: moved to the
// desktop trash of the target's volume, moved to a dated versions folder, or deleted for good.
enum class DeletionMode { Trash, Versions, Permanent };

// "trash", "versions" or "permanent": the word the project file and the command line use.
const char* DeletionModeWord(DeletionMode mode);
// The mode a word names (exactly one of the three); false, `mode` untouched, for any other text.
bool ParseDeletionMode(std::string_view word, DeletionMode& mode);

// The six synchronisation rules of a project. The first four choose the actions; the last two
// govern how the executor carries out copies and deletions.
struct SyncRules {
  bool SyncNew = false;        // copy new files
  bool SyncModified = false;   // copy changed files
  bool SyncDelete = false;     // delete the copies of deleted files
  bool SyncAllNew = false;     // copy unchanged files too
  bool SyncOnlyNewer = false;  // copy only over an older target
  bool SyncWarning = false;    // ask before overwriting or deleting an existing target
  DeletionMode Deletion = DeletionMode::Trash;

  bool operator==(const SyncRules&) const = default;
};

// A synchronisation action that failed, kept with the project so the next synchronisation tries
// it again (even after the check was accepted), until it succeeds or the file changes again.
struct PendingSyncAction {
  bool deletion = false;  // delete the target copy of a deleted file; otherwise copy the file
  std::string file;       // full path of the source, as the file list holds it
  int64_t size = 0;       // the file as it was when the action failed
  std::string crc;

  bool operator==(const PendingSyncAction&) const = default;
};

struct ProjectDefinition {
  std::string Path;  // the watched folder
  bool IncludeSubfolders = false;
  std::string FileTypes;  // extensions separated by ";", e.g. "GIF;JPG"
  bool AllFiles = false;  // watch every file; FileTypes is ignored
  // Paths below the watched folder the project leaves out (exclude_patterns.h), in the order given.
  std::vector<std::string> Exclude;
  std::string TargetPath;
  std::string LastRefresh;  // stamp of the last completed check, empty if never checked
  std::string ProjectFile;  // full path of the project file
  bool Modified = false;    // results not yet saved (not stored)
  bool AbsolutePath = false;
  bool Checked = false;  // a check completed since the project was opened (not stored)
  SyncRules Rules;
  bool RunNow = false;
  bool Watch = false;  // check what changes while the project is open (WATCH)
  std::vector<PendingSyncAction> PendingSync;
  // QUICK: a check trusts a file whose size, last-write time and identity are those its last
  // accepted fingerprint was taken from, without reading it.
  bool QuickCheck = false;
};

// Whether a file-type list is usable: not empty, without empty entries (so a doubled or trailing
// ";" is refused), and without dots, asterisks or blanks, which no extension the check compares
// with can hold.
bool ValidFileTypes(const std::string& file_types);

// The open projects, indexed by window id. A content window owns its project's record and attaches
// it here, so the dialogs opened over a window id edit that very record: there is no second copy
// to keep in step. An id no window has attached gets a record of the table's own.
class ProjectTable {
 public:
  ProjectDefinition& operator[](size_t window_id);
  // From now on `record` is the entry of `window_id`; it must stay where it is until Detach.
  void Attach(size_t window_id, ProjectDefinition& record);
  // The entry of `window_id` becomes an empty record of the table's own again.
  void Detach(size_t window_id);

 private:
  struct Slot {
    ProjectDefinition* attached = nullptr;
    std::unique_ptr<ProjectDefinition> own;
  };
  std::vector<Slot> slots_;
};

// The table every window and task of the program looks projects up in.
ProjectTable& Projects();

}  // namespace bw

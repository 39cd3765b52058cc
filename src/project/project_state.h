// The engine side of one open project: its settings, the baseline, the working list with the
// statuses of the last check, the duplicate groups and the counts. A content window shows one;
// a check builds a new working list beside it and hands it over when it completed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "project/dublicate_class.h"
#include "project/file_collection.h"
#include "project/file_table.h"
#include "project/project_definition.h"
#include "project/project_file.h"
#include "report/log_collection.h"

namespace bw {

// The list filters of a content window.
enum class FileView : int {
  All = 0,
  New = 1,
  Changed = 2,
  Deleted = 3,
  Duplicates = 4,
  Unchanged = 5
};

struct FileCounts {
  int64_t Unchanged = 0;
  int64_t Changed = 0;
  int64_t New = 0;
  int64_t Deleted = 0;
  int64_t Duplicates = 0;  // files that belong to a duplicate group
};

// The steps ClassifyFiles takes for each record, each usable alone.
// The status of a working record. `from_check`: the list holds a completed check's result; before
// that, a record nobody looked at is as it was stored.
FileStatus StatusOf(const FileClass& record, bool from_check);
// Whether a record of `status` is listed in `view`; `exclude_unchanged` leaves unchanged files out
// of the "all" view. The duplicates view lists groups, never single records.
bool ShownInView(FileView view, FileStatus status, bool exclude_unchanged);
// Adds one record of `status` to `counts` (duplicates are counted by the grouping).
void CountStatus(FileCounts& counts, FileStatus status);
// The run-log action of a status, or nullopt for an unchanged file.
std::optional<LogAction> LogActionOf(FileStatus status);

// A file's last-write and status change times (nanoseconds since the Unix epoch) as a check saw
// them when it read the file.
struct ReadStamp {
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  bool operator==(const ReadStamp&) const = default;
};
// By full path: the files a check read within about a second of their last change. Their time
// text cannot tell a change after the reading within the same second; these times can.
using RecentReads = std::unordered_map<std::string, ReadStamp>;

class ProjectState {
 public:
  explicit ProjectState(PathKeyPolicy policy = PathKeyPolicy());

  ProjectDefinition record;
  // Shared with the snapshots tasks and previews take (CopyForTask): a change made here while
  // one is out gives this state a list of its own.
  FileTable BaselineFiles;
  FileTable WorkingFiles;
  DublicateClass DuplicateGroups;
  FileCounts counts;
  FileView CurrentView = FileView::All;
  // True while WorkingFiles holds the result of a completed check; false while it is the baseline
  // as loaded, whose records no check has looked at yet.
  bool WorkingFromCheck = false;
  // The check behind WorkingFiles met errors (CheckResult::errors): a folder or a file it could
  // not read, or a file that changed while it was read. Their records kept their last state, but
  // the result is incomplete, so no synchronisation deletes anything after it.
  bool CheckHadErrors = false;
  // When the check behind WorkingFiles began (nanoseconds since the Unix epoch; 0 when none did):
  // whatever changed on disk since may differ from what the list says. A check of a few paths
  // (the watch) leaves it: the files it did not read are as old as the full check's reading.
  int64_t CheckStartedNs = 0;
  // The files that check read within a second of their last change, with the times it saw.
  // Shared, as snapshots share the lists; null when none.
  std::shared_ptr<const RecentReads> RecentlyRead;
  // Records the check behind WorkingFiles took from the baseline instead of copying them
  // (CheckEnvironment::release_baseline): the baseline held them, though it holds them no more.
  size_t BaselineFilesTaken = 0;
  // The baseline held files before the check, those it took included.
  bool BaselineHeldFiles() const { return BaselineFiles.Count() + BaselineFilesTaken > 0; }
  // WorkingFiles holds the result of a completed check that read everything it looked for: the
  // one result a synchronisation may delete after (SyncPlanOptions::check_completed).
  bool CheckReadEverything() const { return WorkingFromCheck && !CheckHadErrors; }

  // Builds the baseline and the working list from a parsed file list; every file is unchanged.
  void AddLoadedFiles(const FileCollection& files);
  // The same from a list nobody needs afterwards: its records become the baseline as they are,
  // so only the working list is a copy.
  void AddLoadedFiles(FileCollection&& files);
  // Takes a parsed file list as the baseline and leaves the working list empty: for a run that
  // checks at once and never shows the list as loaded (the command line). Saves a copy of every
  // record.
  void SetBaseline(FileCollection&& files);
  // WorkingFiles anew from BaselineFiles: same fingerprints, nothing found, examined or new.
  void RebuildWorkingFromBaseline();

  // A snapshot for a task that works while the window keeps showing this state: the record, the
  // baseline, the view and the counts; with `with_results` also the working list with the
  // statuses of the last check. The lists are shared, not copied: the snapshot costs next to
  // nothing and sees them as they are now, whatever this state changes meanwhile.
  ProjectState CopyForTask(bool with_results) const;

  // Gives every working record its status and counts them. Returns the records the current view
  // shows, in list order. With `log` set, `run_log` receives one entry per new, changed or deleted
  // file. `exclude_unchanged` leaves unchanged files out of the "all" view.
  std::vector<const FileClass*> ClassifyFiles(bool exclude_unchanged,
                                              LogCollection* run_log = nullptr);

  // The records of the duplicates view: each group's first file, then the others.
  struct DuplicateRow {
    const FileHolder* group = nullptr;  // set on the group's header row
    const FileClass* file = nullptr;    // set on file rows (null when the file left the list)
    std::string path;
  };
  std::vector<DuplicateRow> DuplicateRows() const;

  // "unchanged|changed|new|deleted|duplicates"
  std::string getStatString() const;

  // After a successful save: every pending change becomes part of the baseline, which from then on
  // holds exactly the files the save wrote (`accepted` entries that exist).
  void Accept(const std::vector<AcceptedFile>& accepted);

 private:
  // Takes `files`, each record as loaded, as the baseline, and the same list as the working list.
  void SetLoaded(FileCollection&& files);
};

}  // namespace bw

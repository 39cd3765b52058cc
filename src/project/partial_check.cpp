#include "project/partial_check.h"

#include <unordered_set>

#include "platform/path_style.h"
#include "platform/time_text.h"
#include "project/check_stages.h"
#include "project/folder_recursion.h"
#include "project/hidden_name.h"
#include "project/modified_stamp.h"

namespace bw {
namespace {

// The files a walk of one sub-folder found, as paths below the watched folder.
class BelowListener : public FolderRecursionListener {
 public:
  BelowListener(size_t prefix_size, std::string folder, std::vector<std::string>& out)
      : prefix_size_(prefix_size), folder_(std::move(folder)), out_(out) {}
  void FileFound(const std::string& path, const std::string&, int64_t) override {
    out_.push_back(folder_ + "/" + path.substr(prefix_size_));
  }

 private:
  size_t prefix_size_;
  std::string folder_;
  std::vector<std::string>& out_;
};

// A working record set back to what the baseline holds, as a full check starts it: a quick run
// keeps the baseline's quick re-check data, any other none.
void ResetToBaseline(FileClass& w, const FileClass& b, bool quick) {
  w.HasQuick = quick && b.HasQuick;
  w.SetQuick(w.HasQuick ? b.Quick() : QuickStamp{});
  w.FileName = b.FileName;
  w.FileSize = b.FileSize;
  w.CRC = b.CRC;
  w.FileModified = b.FileModified;
  w.ClearOldFile();
  w.DoExist = false;
  w.IsNew = false;
  w.IsDirty = false;
}

struct Snapshot {
  bool present = false;
  bool exists = false;
  int64_t size = 0;
  std::string crc;
  bool operator==(const Snapshot&) const = default;
};

Snapshot SnapshotOf(const FileClass* w) {
  if (!w) return {};
  return {true, w->DoExist, w->FileSize, w->CRC};
}

}  // namespace

PartialCheckResult CheckPaths(ProjectState& state, const std::vector<std::string>& relative_paths,
                              const CheckSettings& settings, const CheckEnvironment& env) {
  PartialCheckResult result;
  const ProjectDefinition& record = state.record;
  const bool quick = settings.quick || record.QuickCheck;
  const int64_t quick_cutoff = QuickCutoff(quick, NowNs());
  if (env.stop.Requested()) {
    result.stopped = true;
    return result;
  }
  FsError open_error;
  std::unique_ptr<FolderHandle> folder = env.fs.OpenFolderRoot(record.Path, &open_error);
  if (!folder) {
    result.problem = Problem{"TXT_FOLDER_NOT_READ", record.Path, "open", open_error.reason};
    return result;
  }
  const CheckRoot root(*folder);
  const std::string prefix = WalkPrefix(folder->PathOf({}));
  const PathKeyPolicy& policy = state.WorkingFiles.policy();
  CheckScope scope(record, policy);

  // What to look at: the files named, the files below the folders named, and whatever the list
  // holds below a name that is gone or became a folder.
  std::vector<std::string> candidates;  // below the watched folder
  std::unordered_set<std::string> seen;
  std::vector<bool> is_file;  // by candidate: the status said a regular file
  auto add = [&](const std::string& relative, bool file) {
    if (seen.insert(relative).second) {
      candidates.push_back(relative);
      is_file.push_back(file);
    }
  };
  std::unordered_set<std::string_view, PathKeyHash, PathKeyEqual> gone_folders(
      16, PathKeyHash{policy}, PathKeyEqual{policy});
  std::vector<std::string> gone_storage;
  for (const std::string& relative : relative_paths) {
    if (relative.empty() || relative.front() == '/') continue;
    FsError stat_error;
    const std::optional<FileStat> stat = folder->Stat(relative, &stat_error);
    if (!stat && !stat_error.missing) {
      // Nothing is known about it: its record keeps its state.
      result.errors.push_back({prefix + relative, stat_error.reason});
      continue;
    }
    if (stat && stat->kind == EntryKind::File) {
      add(relative, true);
      continue;
    }
    gone_storage.push_back(prefix + relative);
    if (!stat || stat->kind != EntryKind::Folder) add(relative, false);
    if (stat && stat->kind == EntryKind::Folder && record.IncludeSubfolders &&
        !HasHiddenLevel(relative, '/')) {
      std::unique_ptr<FolderHandle> below = folder->OpenFolder(relative);
      if (!below) continue;
      std::vector<std::string> found;
      FolderRecursion walk(env.fs);
      BelowListener listener(WalkPrefix(below->PathOf({})).size(), relative, found);
      walk.SetListener(&listener);
      const bool whole = walk.RecurseFolder(*below, false, true);
      for (const FolderFailure& failure : walk.Failures())
        result.errors.push_back({failure.folder, failure.reason});
      if (!whole) {
        gone_storage.pop_back();  // unread: what the list holds below it keeps its state
        continue;
      }
      for (const std::string& file : found) add(file, true);
    }
  }
  for (const std::string& gone : gone_storage) gone_folders.insert(gone);
  if (!gone_folders.empty()) {
    for (const FileClass& w : state.WorkingFiles) {
      std::string_view name = w.FileName;
      if (name.size() <= prefix.size()) continue;
      for (size_t sep = name.rfind('/'); sep != std::string_view::npos && sep > prefix.size();
           sep = name.rfind('/')) {
        name = name.substr(0, sep);
        if (gone_folders.count(name)) {
          add(w.FileName.substr(prefix.size()), false);
          break;
        }
      }
    }
  }

  // Only the files the selection examines are read.
  PathList to_read;
  std::vector<uint32_t> matched;
  std::vector<int> read_index(candidates.size(), -1);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!is_file[i] || !scope.Examines(prefix + candidates[i])) continue;
    read_index[i] = static_cast<int>(matched.size());
    matched.push_back(static_cast<uint32_t>(to_read.size()));
    to_read.Add(prefix + candidates[i]);
  }
  ProgressSink& progress = env.progress ? *env.progress : NullProgress();
  // A quick project keeps each file's identity, as a full quick check does; nothing is trusted
  // unread here, as every path named may have changed.
  const std::vector<bool> none_trusted(quick ? matched.size() : 0, false);
  auto prints =
      FingerprintFiles(root, to_read, MatchedFiles(matched), settings.include_null, 1, env.stop,
                       progress, result.bytes_read, false, quick ? &none_trusted : nullptr);
  if (!prints || env.stop.Requested()) {
    result.stopped = true;
    return result;
  }
  result.files_read = static_cast<int64_t>(matched.size());

  // From here on the state changes.
  FileCollection& working = state.WorkingFiles.Edit();
  const FileCollection& baseline = state.BaselineFiles;
  std::vector<std::string> changed;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string path = prefix + candidates[i];
    if (!scope.Examines(path)) continue;
    FileClass* w = working.Item(path);
    const FileClass* b = baseline.Item(path);
    const Snapshot before = SnapshotOf(w);
    Fingerprint fp;  // Vanished unless read
    if (read_index[i] >= 0) fp = prints->prints[static_cast<size_t>(read_index[i])];
    switch (fp.outcome) {
      case ReadOutcome::Stopped:
      case ReadOutcome::Trusted:
        break;  // not reached: a stop ended the reading above, and every changed file is read
      case ReadOutcome::Unreadable:
      case ReadOutcome::Unstable: {
        const auto reason = prints->reasons.find(static_cast<uint32_t>(read_index[i]));
        result.errors.push_back(
            {path, fp.outcome == ReadOutcome::Unstable
                       ? std::string("the file changed while it was being read")
                       : (reason != prints->reasons.end() ? reason->second : std::string())});
        if (w) KeepLastState(*w);
        break;
      }
      case ReadOutcome::SkippedEmpty:
        working.Remove(path);
        w = nullptr;
        break;
      case ReadOutcome::Vanished:
        if (!b) {
          working.Remove(path);
          w = nullptr;
        } else {
          if (!w) w = working.Add(b->FileName, b->FileSize, b->CRC, b->FileModified, false);
          ResetToBaseline(*w, *b, quick);
        }
        break;
      case ReadOutcome::Ok: {
        // As a full check meets it: the baseline's record, then what was read.
        if (b) {
          if (!w) w = working.Add(b->FileName, b->FileSize, b->CRC, b->FileModified, false);
          ResetToBaseline(*w, *b, quick);
        }
        const size_t at = static_cast<size_t>(read_index[i]);
        w = TakeFingerprint(working, w, b != nullptr, path, fp,
                            CrcStamp::OfNumber(fp.has_crc ? fp.crc : 0), quick_cutoff,
                            at < prints->identities.size() ? &prints->identities[at] : nullptr);
        break;
      }
    }
    if (!(SnapshotOf(w) == before)) changed.push_back(path);
  }

  state.CheckHadErrors = state.CheckHadErrors || !result.errors.empty();
  state.record.LastRefresh = RefreshStamp();
  state.record.Modified = true;
  result.rows = state.ClassifyFiles(settings.exclude);
  for (std::string& path : changed) {
    const FileClass* w = working.Item(path);
    result.changes.push_back({std::move(path), w ? w->Tag : FileStatus::Deleted});
  }
  result.completed = true;
  return result;
}

}  // namespace bw

#include "sync/sync_executor.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/make_path.h"
#include "platform/time_text.h"
#include "project/cls_crc.h"
#include "project/file_fingerprint.h"
#include "sync/copy_pool.h"
#include "sync/sync_roots.h"
#include "sync/target_disposal.h"
#include "text/lang_text.h"

namespace bw {
namespace {

constexpr char kSourceGone[] = "the source has gone since the check";
constexpr char kSourceChanged[] = "the source changed since the check";
constexpr char kSourceBack[] = "not deleted: the source is there again";
constexpr char kNotOlder[] = "the target is not older than the source";
constexpr char kNothingToDelete[] = "there is no target file to delete";
constexpr char kTargetNotFile[] = "the target is not a file that can be opened";
constexpr char kNoFolder[] = "the target folder could not be created";
constexpr char kFolderInTheWay[] = "a folder stands where the file must go";
constexpr char kFolderNotDeleted[] =
    "a folder stands where the file was, and folders are never deleted";
constexpr char kAlreadyThere[] = "the target already holds this file";
// The two questions' outcomes, for an overwrite and for a deletion.
constexpr char kDeclinedOverwrite[] = "not overwritten: the answer was No";
constexpr char kDeclinedDelete[] = "not deleted: the answer was No";
constexpr char kInVersionsFolder[] =
    "the versions folder keeps replaced and deleted files; nothing is synchronised into it";
constexpr char kUnaskedOverwrite[] =
    "not overwritten: the target is newer than the source, and nobody was there to answer";
constexpr char kUnaskedDelete[] =
    "not deleted: the target is newer than the file was, and nobody was there to answer";
constexpr char kCancelledOverwrite[] = "not overwritten: the run was cancelled at the question";
constexpr char kCancelledDelete[] = "not deleted: the run was cancelled at the question";

// How a question was answered, as far as one action is concerned.
enum class Answer { Yes, No, Cancel };

// Why an action asked about was not carried out: answered No, not asked (nobody there), or the
// run was cancelled at the question.
struct Refusals {
  const char* declined;
  const char* unasked;
  const char* cancelled;
};
constexpr Refusals kOverwriteRefusals = {kDeclinedOverwrite, kUnaskedOverwrite,
                                         kCancelledOverwrite};
constexpr Refusals kDeleteRefusals = {kDeclinedDelete, kUnaskedDelete, kCancelledDelete};

// An outcome while its action is carried out: the plan action and which of its paths it names,
// and how it went. The result keeps it by reference to the action.
struct Outcome {
  const SyncClass* item = nullptr;
  SyncLogPaths paths = SyncLogPaths::Action;
  SyncAction action = SyncAction::Copy;
  SyncOutcome outcome = SyncOutcome::Skipped;
  std::string reason;
  // The stop ended its copy under way: not done, and not reported, as an action the stop came
  // before is not.
  bool stopped = false;
};

// Whole seconds, rounded down, as the times are compared everywhere.
int64_t Seconds(int64_t ns) {
  return ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
}

// `path` (strictly inside `root`, as SyncRoots decided) relative to `root`, with '/' between
// levels as folder handles take it.
std::string RelativeTo(std::string_view path, std::string_view root, PathStyle style) {
  std::string relative(path.substr(root.size() + 1));
  const char sep = Separator(style);
  if (sep != '/') {
    for (char& c : relative) {
      if (c == sep) c = '/';
    }
  }
  return relative;
}

// The folder part of a relative path ("" for a name directly in the root) and the last level.
std::pair<std::string_view, std::string_view> FolderAndName(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

// A hash of a relative target path with ASCII letters in one case: two actions whose targets
// agree this way may name one file on a case-blind disk, so they never run at once. Two paths
// that only share the hash merely wait for each other; the key is made without an allocation.
uint64_t TargetKey(std::string_view relative) {
  uint64_t hash = 14695981039346656037ull;
  for (char c : relative) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return hash;
}

// A copy handed to the workers: the checks on the main thread are done, the source's last look
// and the copy itself are left.
struct CopyJob {
  const SyncClass* item = nullptr;
  std::string source;  // relative to the watched folder
  std::string target;  // relative to the target folder
  // The folders that hold them, opened once for the run, and the names in them.
  std::shared_ptr<FolderHandle> source_folder;
  std::shared_ptr<FolderHandle> target_folder;
  std::string source_name;
  std::string target_name;
  Outcome* entry = nullptr;
};

// One visited action of the plan: its outcomes once known, reported in the plan's order.
struct Slot {
  const SyncClass* item = nullptr;
  std::vector<Outcome> entries;
  uint64_t key = 0;             // TargetKey of a copy left to the workers
  bool handed = false;          // its copy was left to the workers
  CopyPool::Ticket ticket = 0;  // the pool's number for that copy
  CopyJob job;                  // that copy, which a worker reads until it has finished
};

// Folders of one root opened for the run, by relative path. Actions come folder by folder, so
// few are open at once; the jobs hold on to theirs.
class FolderCache {
 public:
  std::shared_ptr<FolderHandle> Get(FolderHandle& root, std::string_view folder) {
    if (folder.empty()) {
      if (!root_) root_ = std::shared_ptr<FolderHandle>(&root, [](FolderHandle*) {});
      return root_;
    }
    // The folder of the action before, as a rule: found without making a key.
    if (last_ && folder == last_folder_) return last_;
    std::string key(folder);
    std::shared_ptr<FolderHandle> handle;
    if (auto it = open_.find(key); it != open_.end()) {
      handle = it->second;
    } else {
      if (open_.size() >= kKept) open_.clear();
      handle = root.OpenFolder(key);
      if (handle) open_.emplace(key, handle);
    }
    if (handle) {
      last_ = handle;
      last_folder_ = std::move(key);
    }
    return handle;
  }

 private:
  static constexpr size_t kKept = 32;
  std::unordered_map<std::string, std::shared_ptr<FolderHandle>> open_;
  std::shared_ptr<FolderHandle> root_;  // the root itself, not owned
  std::shared_ptr<FolderHandle> last_;
  std::string last_folder_;
};

class Executor {
 public:
  Executor(SyncCollection& plan, const SyncRules& rules, const SyncEnvironment& env)
      : plan_(plan),
        rules_(rules),
        fs_(env.fs),
        progress_(env.progress ? *env.progress : NullProgress()),
        status_(env.status ? *env.status : NullSyncStatus()),
        prompter_(env.prompter),
        stop_(env.stop),
        // The system stamps a status change from a clock that may lag by a tick: a second's
        // margin keeps a change just after the check began from passing for an older one.
        unchanged_before_ns_(env.checked_from_ns > kNsPerSecond ? env.checked_from_ns - kNsPerSecond
                                                                : 0),
        recently_read_(env.recently_read),
        roots_(plan.SourceRoot, plan.TargetRoot, plan.style()) {}

  SyncResult Run() {
    SyncResult result;
    if (auto problem = SyncFoldersProblem(fs_, plan_.SourceRoot, plan_.TargetRoot, plan_.style())) {
      // Equal or nested folders would copy the watched folder into itself or delete from it.
      result.problem = SyncRefusal(*problem);
      return result;
    }
    if (stop_.Requested()) {  // not even the target folder is created
      result.stopped = true;
      return result;
    }
    // A plan with nothing to do (no action, or only actions refused or already up to date)
    // touches neither folder and creates no target folder: an unattended run after an unchanged
    // check stays silent while the target's drive is away, and a repeated copy of everything
    // into an up-to-date target costs no walk of either tree.
    const bool acts = std::any_of(plan_.begin(), plan_.end(), [](const auto& item) {
      return item->SkipReason().empty() && !item->UpToDate();
    });
    if (acts) {
      if (auto problem = OpenRoots()) {
        result.problem = std::move(problem);
        return result;
      }
      // What the folders are, not only their names: a bind mount may show one folder under two.
      if (auto problem = SyncRootsProblem(*source_, *target_, stop_, true)) {
        result.problem = std::move(problem);
        return result;
      }
    }
    status_.SetStatusText(true, "TXT_SYNCRO2");
    plan_.AddRemotePath(plan_.TargetRoot);
    progress_.SetMax(static_cast<int64_t>(plan_.Count()));
    progress_.SetValue(0);
    int64_t copy_bytes = 0;
    for (const auto& item : plan_) {
      if (IsCopy(item->Action())) copy_bytes += item->FileSize();
    }
    progress_.SetTotals(static_cast<int64_t>(plan_.Count()), copy_bytes);
    result.actions.reserve(plan_.Count());  // one outcome per action, but for a move undone
    result.actions.KeepAlive(plan_.KeepAlive());
    const unsigned workers = target_ ? target_->ConcurrentCopies() : 1;
    if (workers > 1) pool_.emplace(workers);
    for (const auto& item : plan_) {
      if (stop_.Requested() || cancelled_) {
        // What was handed out is finished and reported: nothing is left half-written.
        Drain(result);
        result.stopped = true;
        Flush(result);
        return result;  // the status text stays, as after any stopped task
      }
      slots_.emplace_back();
      Slot& slot = slots_.back();
      slot.item = item.get();
      Carry(*item, slot, result);
      Commit(result, false);
    }
    Drain(result);
    Flush(result);
    if (interrupted_) {
      result.stopped = true;  // during the last copies
      return result;
    }
    status_.SetStatusText(false, {});
    result.completed = true;
    return result;
  }

  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

 private:
  // Opens the two folders once; every action after this goes through these handles, so a level
  // below either root swapped for a link during the run makes the actions there fail instead of
  // carrying them elsewhere. The target folder is created first when it does not exist yet.
  std::optional<Problem> OpenRoots() {
    FsError error;
    source_ = fs_.OpenFolderRoot(plan_.SourceRoot, &error);
    if (!source_) {
      return SyncRefusal("the watched folder " + plan_.SourceRoot + " could not be opened (" +
                         error.reason + ")");
    }
    std::string why;
    if (!MakePath(fs_, plan_.TargetRoot, &why)) {
      return SyncRefusal("the target folder " + plan_.TargetRoot + " could not be created (" + why +
                         ")");
    }
    target_ = fs_.OpenFolderRoot(plan_.TargetRoot, &error);
    if (!target_) {
      return SyncRefusal("the target folder " + plan_.TargetRoot + " could not be opened (" +
                         error.reason + ")");
    }
    disposal_.emplace(rules_.Deletion, fs_, *target_, plan_.TargetRoot, std::time(nullptr));
    return std::nullopt;
  }

  // Carries out `item`, or, for a copy the workers can take, makes it ready and hands it to them;
  // its outcomes go into `slot`.
  void Carry(const SyncClass& item, Slot& slot, SyncResult& result) {
    Outcome entry{&item, SyncLogPaths::Action, item.Action(), SyncOutcome::Skipped, {}};
    // Made once: a target path is made each time it is read.
    const std::string target_file = item.TargetFile();
    if (!item.SkipReason().empty()) {
      entry.reason = item.SkipReason().str();
    } else if (!roots_.HoldsSource(item.FileName())) {
      entry.reason = kOutsideSourceFolder;
    } else if (!roots_.HoldsTarget(target_file) ||
               !roots_.HoldsTarget(item.TargetFolder().str() + Separator(plan_.style()) + "x")) {
      entry.reason = kOutsideTargetFolder;
    } else if (item.UpToDate()) {
      Set(entry, SyncOutcome::UpToDate, kAlreadyThere);
    } else {
      const std::string source = RelativeTo(item.FileName(), roots_.source(), plan_.style());
      const std::string target = RelativeTo(target_file, roots_.target(), plan_.style());
      if (InVersionsFolder(target)) {
        entry.reason = kInVersionsFolder;
      } else if (item.Action() == SyncAction::Move) {
        WaitFor(target, result);
        if (roots_.HoldsTarget(item.MovedFromTarget())) {
          WaitFor(RelativeTo(item.MovedFromTarget(), roots_.target(), plan_.style()), result);
        }
        Move(item, source, target, slot.entries);
        return;
      } else if (IsCopy(item.Action())) {
        WaitFor(target, result);
        slot.entries.push_back(std::move(entry));
        Copy(item, source, target, slot.entries.back(), &slot);
        return;
      } else {
        WaitFor(target, result);
        Delete(item, source, target, entry);
      }
    }
    slot.entries.push_back(std::move(entry));
  }

  // Whether copies run on workers: the file system says more than one is worth running.
  bool Parallel() const { return pool_.has_value(); }

  // Reports every finished action at the front of the plan, in the plan's order; with `wait`,
  // waits for them all first. The last `keep` slots are left alone (the action being visited).
  void Commit(SyncResult& result, bool wait, size_t keep = 0) {
    if (wait) Publish();
    while (slots_.size() > keep) {
      const Slot& front = slots_.front();
      if (front.handed && !pool_->Finished(front.ticket)) {
        if (wait) {
          pool_->Wait(front.ticket);
          continue;
        }
        if (!pool_->Full()) return;
        // A full window hands out what it holds and sleeps until half of it is done: the main
        // thread is woken once per many copies, and a stop still ends after a window's worth.
        pool_->WaitForRoom();
        continue;
      }
      Slot slot = std::move(slots_.front());
      slots_.pop_front();
      Report(slot, result);
    }
  }

  void Report(Slot& slot, SyncResult& result) {
    if (slot.handed) {
      if (auto it = busy_targets_.find(slot.key); it != busy_targets_.end()) {
        busy_targets_.erase(it);
      }
    }
    if (std::any_of(slot.entries.begin(), slot.entries.end(),
                    [](const Outcome& entry) { return entry.stopped; })) {
      interrupted_ = true;
      return;
    }
    for (const Outcome& entry : slot.entries) {
      result.Record(*entry.item, entry.paths, entry.action, entry.outcome, entry.reason);
    }
    ++counter_;
    progress_.SetValue(counter_);
    if (IsCopy(slot.item->Action())) bytes_done_ += slot.item->FileSize();
    progress_.SetDone(counter_, bytes_done_);
  }

  // Reports everything handed out but the last `keep` slots, waiting for the copies still running.
  void Drain(SyncResult& result, size_t keep = 0) {
    while (slots_.size() > keep) Commit(result, true, keep);
  }

  // An action on `target` waits until no copy to a file of that name (in any letter case) is
  // running, so two actions on one file keep the plan's order.
  void WaitFor(const std::string& target, SyncResult& result) {
    // The action's own slot, the last one, is not reported yet.
    if (!busy_targets_.empty() && busy_targets_.count(TargetKey(target))) Drain(result, 1);
  }

  // Leaves the copy to the workers. The slot holds the job: the slots stay where they are until
  // reported, and a slot is reported only once its copy has finished.
  void Hand(CopyJob job, Slot& slot) {
    slot.key = TargetKey(job.target);
    slot.handed = true;
    busy_targets_.insert(slot.key);
    slot.job = std::move(job);
    slot.ticket = pool_->Submit([this, job = &slot.job] { RunCopy(*job); });
  }

  // Hands every copy kept back to the workers.
  void Publish() {
    if (pool_) pool_->Publish();
  }

  // Makes sure the folder that holds `target` exists; false (with the outcome set) when it
  // cannot be made.
  bool TargetFolderReady(const std::string& target, Outcome& entry) {
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return true;
    // A folder made sure of once in the run is not looked at again. That saves a look, never a
    // check: nothing below it is ever reached through a link, whatever happens to it meanwhile.
    std::string folder = target.substr(0, slash);
    if (known_folders_.count(folder)) return true;
    if (auto failure = MakeTargetFolder(folder)) {
      Set(entry, SyncOutcome::Failed, *failure);
      return false;
    }
    known_folders_.insert(std::move(folder));
    return true;
  }

  // With `slot`, the copy itself may be left to the workers, its outcome set in `entry` later.
  void Copy(const SyncClass& item, const std::string& source, const std::string& target,
            Outcome& entry, Slot* slot = nullptr) {
    if (!TargetFolderReady(target, entry)) return;
    FsError error;
    // The rules that look at the target need its status; without them the copy itself refuses a
    // folder in the way (with the same reason) and spares a look per file.
    std::optional<FileStat> existing;
    if (rules_.SyncOnlyNewer || rules_.SyncWarning) {
      existing = target_->Stat(target, &error);
      if (!existing && !error.missing) {
        Set(entry, SyncOutcome::Failed, error.reason);
        return;
      }
      // Whatever the rules: nothing replaces a folder, and a folder's time says nothing about
      // whether the file is up to date.
      if (existing && existing->kind == EntryKind::Folder) {
        Set(entry, SyncOutcome::Failed, kFolderInTheWay);
        return;
      }
    }
    if (rules_.SyncOnlyNewer && !SourceIsNewer(*target_, target, *source_, source)) {
      Set(entry, SyncOutcome::UpToDate, kNotOlder);
      return;
    }
    progress_.SetAction("TXT_COPYFILES", item.FileName());
    // The question is asked where its label promises: before a newer target is overwritten. An
    // identical target needs neither the question nor the copy.
    if (rules_.SyncWarning && existing && existing->kind == EntryKind::File &&
        TargetIsNewer(*existing, source) && target_->OpenRead(target)) {
      if (HoldsBytesOf(item, *target_, target, existing->size)) {
        Set(entry, SyncOutcome::UpToDate, kAlreadyThere);
        return;
      }
      if (!Agreed(kOverwriteQuestion, item.TargetFile(), kOverwriteRefusals, entry)) return;
    }
    CopyJob job;
    job.item = &item;
    job.source = source;
    job.target = target;
    job.entry = &entry;
    if (!slot || !Parallel()) {
      RunCopy(job);
      return;
    }
    auto [source_folder, source_name] = FolderAndName(source);
    auto [target_folder, target_name] = FolderAndName(target);
    job.source_folder = source_folders_.Get(*source_, source_folder);
    job.target_folder = target_folders_.Get(*target_, target_folder);
    job.source_name = source_name;
    job.target_name = target_name;
    Hand(std::move(job), *slot);
  }

  // The source's last look, just before the target is replaced, and the copy. On a worker when
  // copies run in parallel: it touches nothing but the disk, the disposal (under its lock) and
  // the job's entry.
  void RunCopy(CopyJob& job) {
    const SyncClass& item = *job.item;
    Outcome& entry = *job.entry;
    FsError error;
    std::string replaced;    // where the old target went, when there was one
    bool identical = false;  // the old target held the source's bytes, and stays
    const ReplaceHook hook = ReplaceHookFor(job, replaced, identical);
    if (job.source_folder && job.target_folder) {
      // The source looked at once, through the file the copy reads.
      CopyExpectation expected;
      expected.size = item.FileSize();
      expected.same_time = [&item](int64_t mtime_ns) {
        return item.FileModified() == std::string_view(ModifiedText(mtime_ns));
      };
      expected.untouched = [this, &item](int64_t mtime_ns, int64_t ctime_ns) {
        return Untouched(item, mtime_ns, ctime_ns);
      };
      switch (job.target_folder->CopyCheckedFrom(*job.source_folder, job.source_name,
                                                 job.target_name, expected, &error, hook, &stop_)) {
        case CheckedCopy::Done:
          Set(entry, SyncOutcome::Copied, std::move(replaced));
          return;
        case CheckedCopy::Failed:
          NotCopied(entry, error, identical);
          return;
        case CheckedCopy::NotTried:
          break;
      }
    }
    if (!SourceAsChecked(item, job.source, entry)) return;
    if (!target_->CopyFileFrom(*source_, job.source, job.target, &error, hook, &stop_)) {
      NotCopied(entry, error, identical);
      return;
    }
    Set(entry, SyncOutcome::Copied, std::move(replaced));
  }

  // A copy that did not replace its target: stopped under way, refused by the hook for a target
  // that already held the source's bytes, or failed.
  static void NotCopied(Outcome& entry, const FsError& error, bool identical) {
    if (error.stopped) {
      entry.stopped = true;
    } else if (identical) {
      Set(entry, SyncOutcome::UpToDate, kAlreadyThere);
    } else {
      Set(entry, SyncOutcome::Failed, error.reason);
    }
  }

  // The disposal's hook for a copy over the job's target, taken one at a time whatever thread
  // runs it. A target that already holds the source's bytes (its size and CRC) is not moved to
  // the trash or the versions folder for a copy of itself: the hook refuses, the finished
  // temporary goes, and `identical` says the target was up to date.
  ReplaceHook ReplaceHookFor(const CopyJob& job, std::string& note, bool& identical) {
    ReplaceHook inner = disposal_->BeforeReplace(job.target, note);
    if (!inner) return inner;
    return [this, &job, &identical, inner = std::move(inner)](FsError* error) {
      if (HoldsSourceBytes(job)) {
        identical = true;
        return false;
      }
      std::lock_guard<std::mutex> lock(disposal_mutex_);
      return inner(error);
    };
  }

  // Whether the job's existing target has the size and CRC the check found for its source.
  bool HoldsSourceBytes(const CopyJob& job) {
    FsError error;
    FolderHandle& folder = job.target_folder ? *job.target_folder : *target_;
    const std::string& name = job.target_folder ? job.target_name : job.target;
    const std::optional<FileStat> st = folder.Stat(name, &error);
    return st && st->kind == EntryKind::File && HoldsBytesOf(*job.item, folder, name, st->size);
  }

  // Whether `name` in `folder`, `size` bytes long, holds what the check found of `item`'s source:
  // the same size and CRC.
  static bool HoldsBytesOf(const SyncClass& item, FolderHandle& folder, const std::string& name,
                           int64_t size) {
    if (size != item.FileSize()) return false;
    FsError error;
    const std::optional<std::string> crc = CrcTextOf(folder, name, error);
    return crc && item.CRC() == *crc;
  }

  // A file that moved in the watched folder: its old target copy is renamed to the new name once
  // its bytes are known to be the source's (a CRC can be forged, a rename cannot be undone). When
  // that cannot be done, the file is copied and the old copy deleted, as without the move.
  void Move(const SyncClass& item, const std::string& source, const std::string& target,
            std::vector<Outcome>& result) {
    Outcome entry{&item, SyncLogPaths::Move, SyncAction::Move, SyncOutcome::Skipped, {}};
    const bool old_inside =
        roots_.HoldsSource(item.MovedFrom()) && roots_.HoldsTarget(item.MovedFromTarget());
    if (!old_inside) {
      entry.reason = kOutsideTargetFolder;
      result.push_back(std::move(entry));
      return;
    }
    const std::string old_source = RelativeTo(item.MovedFrom(), roots_.source(), plan_.style());
    const std::string old_target =
        RelativeTo(item.MovedFromTarget(), roots_.target(), plan_.style());
    if (InVersionsFolder(old_target)) {
      entry.reason = kInVersionsFolder;
      result.push_back(std::move(entry));
      return;
    }
    if (!TargetFolderReady(target, entry)) {
      result.push_back(std::move(entry));
      return;
    }
    progress_.SetAction("TXT_COPYFILES", item.FileName());
    if (!SourceAsChecked(item, source, entry)) {
      result.push_back(std::move(entry));
      return;
    }
    FsError error;
    auto old_back = source_->Stat(old_source, &error);
    const bool old_gone = !old_back && error.missing;
    auto free = target_->Stat(target, &error);
    const bool name_free = !free && error.missing;
    auto old_copy = target_->Stat(old_target);
    if (old_gone && name_free && old_copy && old_copy->kind == EntryKind::File &&
        old_copy->size == item.FileSize() && SameBytes(old_target, source) &&
        target_->MoveTo(old_target, *target_, target, &error)) {
      Set(entry, SyncOutcome::Moved, {});
      result.push_back(std::move(entry));
      return;
    }
    // Copy and delete, each with its own checks and questions.
    SyncClass copy = item;
    copy.SetAction(SyncAction::Copy);
    Outcome copied{&item, SyncLogPaths::Action, SyncAction::Copy, SyncOutcome::Skipped, {}};
    Copy(copy, source, target, copied);
    const bool stopped = copied.stopped;
    result.push_back(std::move(copied));
    // The old copy may be the only one left; a stopped run deletes nothing more.
    if (stopped) return;
    const SyncClass gone = item.MovedAway();
    Outcome deleted{&item, SyncLogPaths::MovedFrom, SyncAction::Delete, SyncOutcome::Skipped, {}};
    Delete(gone, old_source, old_target, deleted);
    result.push_back(std::move(deleted));
  }

  // Whether the target `target` holds exactly the bytes of the source `source`.
  bool SameBytes(const std::string& target, const std::string& source) {
    auto a = target_->OpenRead(target);
    auto b = source_->OpenRead(source);
    if (!a || !b) return false;
    std::vector<uint8_t> x(256 * 1024);
    std::vector<uint8_t> y(x.size());
    for (;;) {
      const int64_t n = ReadFull(*a, x.data(), x.size());
      const int64_t m = ReadFull(*b, y.data(), y.size());
      if (n < 0 || m < 0 || n != m) return false;
      if (n == 0) return true;
      if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
    }
  }

  static int64_t ReadFull(FileReader& reader, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
      const int64_t n = reader.Read(buffer + got, size - got);
      if (n < 0) return -1;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
  }

  // Whether the target, as `existing` shows it, was last written at least one whole second after
  // the source `source`. False when the source cannot be looked at: the copy then fails on it.
  bool TargetIsNewer(const FileStat& existing, const std::string& source) {
    auto st = source_->Stat(source);
    return st && Seconds(existing.mtime_ns) - Seconds(st->mtime_ns) >= 1;
  }

  void Delete(const SyncClass& item, const std::string& source, const std::string& target,
              Outcome& entry) {
    progress_.SetAction("TXT_DELETFILES", item.FileName());
    FsError error;
    auto existing = target_->Stat(target, &error);
    if (!existing) {
      // Only "does not exist" means there is nothing to delete; any other failure (a link on the
      // way, no access) says nothing about the target.
      Set(entry, error.missing ? SyncOutcome::UpToDate : SyncOutcome::Failed,
          error.missing ? std::string(kNothingToDelete) : error.reason);
      return;
    }
    if (existing->kind == EntryKind::Folder) {
      Set(entry, SyncOutcome::Failed, kFolderNotDeleted);
      return;
    }
    if (existing->kind != EntryKind::File || !target_->OpenRead(target)) {
      Set(entry, SyncOutcome::Skipped, kTargetNotFile);
      return;
    }
    // Asked only for a target written after the file was last seen in the watched folder (the
    // time the list holds for it); unknown when the list no longer holds it.
    if (rules_.SyncWarning && (item.FileModified().empty() ||
                               ModifiedText(existing->mtime_ns) > item.FileModified().str())) {
      if (!Agreed(kDeleteQuestion, item.TargetFile(), kDeleteRefusals, entry)) return;
    }
    // The copy may be the only one left of a file that came back since the check. A source that
    // cannot be looked at may be there too: only "does not exist" lets the deletion go ahead.
    auto back = source_->Stat(source, &error);
    if (back && back->kind == EntryKind::File) {
      Set(entry, SyncOutcome::Skipped, kSourceBack);
      return;
    }
    if (!back && !error.missing) {
      Set(entry, SyncOutcome::Skipped,
          "not deleted: the source could not be looked at (" + error.reason + ")");
      return;
    }
    std::string gone_to;
    std::unique_lock<std::mutex> disposal_lock(disposal_mutex_);
    if (!disposal_->Dispose(target, gone_to, &error)) {
      Set(entry, SyncOutcome::Failed, error.reason);
      return;
    }
    Set(entry, SyncOutcome::Deleted, std::move(gone_to));
  }

  // Makes sure the folder `relative` exists below the target folder, creating the missing levels
  // from the top; the reason when it cannot. A level that is not a folder (a link, a file) is
  // never gone through.
  std::optional<std::string> MakeTargetFolder(const std::string& relative) {
    FsError error;
    auto st = target_->Stat(relative, &error);
    if (st && st->kind == EntryKind::Folder) return std::nullopt;  // the usual case, in one look
    size_t end = 0;
    while (end != std::string::npos) {
      end = relative.find('/', end + 1);
      const std::string level = relative.substr(0, end);
      st = target_->Stat(level, &error);
      if (!st && error.missing) {
        if (target_->CreateFolder(level, &error)) continue;
        // Another process may have created the level meanwhile; what counts is what stands there.
        st = target_->Stat(level);
        if (!st) {
          return std::string(kNoFolder) + ": " + target_->PathOf(level) + ": " + error.reason;
        }
      }
      if (!st) return target_->PathOf(level) + ": " + error.reason;
      if (st->kind == EntryKind::File) {
        return std::string(kNoFolder) + ": " + target_->PathOf(level) + " is a file";
      }
      if (st->kind == EntryKind::Other) {
        return std::string(kNoFolder) + ": " + target_->PathOf(level) +
               " is a link or a special file, and links are never followed";
      }
    }
    return std::nullopt;
  }

  // Whether the source is still what the check saw: not gone, the same size, and (when its time
  // moved) the same contents, read through the watched folder's handle. Sets the outcome when it
  // is not, or when it cannot be told.
  bool SourceAsChecked(const SyncClass& item, const std::string& source, Outcome& entry) {
    FsError error;
    auto st = source_->Stat(source, &error);
    if (!st && !error.missing) {
      Set(entry, SyncOutcome::Failed, "the source: " + error.reason);
      return false;
    }
    if (!st || st->kind != EntryKind::File) {
      Set(entry, SyncOutcome::Skipped, kSourceGone);
      return false;
    }
    if (st->size != item.FileSize()) {
      Set(entry, SyncOutcome::Skipped, kSourceChanged);
      return false;
    }
    // An unchanged time means an unchanged file, if nothing changed it since the check: a write
    // within the second the time text names (or a time set back) leaves that text as it was, but
    // not the status change time. A moved time may only be a touch. The CRC settles the rest.
    if (item.FileModified() == std::string_view(ModifiedText(st->mtime_ns)) &&
        Untouched(item, st->mtime_ns, st->ctime_ns)) {
      return true;
    }
    auto crc = SourceCrcText(source, error);
    if (!crc) {
      Set(entry, error.missing ? SyncOutcome::Skipped : SyncOutcome::Failed,
          error.missing ? std::string(kSourceGone) : "the source: " + error.reason);
      return false;
    }
    if (!(item.CRC() == *crc)) {
      Set(entry, SyncOutcome::Skipped, kSourceChanged);
      return false;
    }
    return true;
  }

  // Whether the source, with these times now, is as the check read it as far as its times tell:
  // its status has not changed since a second before the check began, or the check read it with
  // these very times. Without a check to go by, the time text alone says so.
  bool Untouched(const SyncClass& item, int64_t mtime_ns, int64_t ctime_ns) const {
    if (unchanged_before_ns_ == 0 || ctime_ns < unchanged_before_ns_) return true;
    if (!recently_read_) return false;
    const auto read = recently_read_->find(std::string(item.FileName()));
    return read != recently_read_->end() && read->second == ReadStamp{mtime_ns, ctime_ns};
  }

  // The CRC text of the source as the check makes it ("0" for an empty file).
  std::optional<std::string> SourceCrcText(const std::string& source, FsError& error) {
    return CrcTextOf(*source_, source, error);
  }

  static std::optional<std::string> CrcTextOf(FolderHandle& folder, const std::string& relative,
                                              FsError& error) {
    auto reader = folder.OpenRead(relative, &error);
    if (!reader) return std::nullopt;
    clsCRC crc;
    FileReadResult read = ReadFileBlocks(*reader, [&crc](const uint8_t* data, size_t size) {
      crc.AddBytes({data, size});
    });
    if (!read.ok) {
      error = FsError{read.why, false};
      return std::nullopt;
    }
    return CrcText(read.bytes == 0 ? std::nullopt : std::optional<int32_t>(crc.Value()));
  }

  // New copies are not flushed one by one; once for the run, the target's file system is, so a
  // run that reports its copies done has them on disk. A failure here cannot be pinned on a file,
  // and every copy already succeeded, so it is not reported.
  void Flush(const SyncResult& result) {
    if (target_ && (result.copied > 0 || result.deleted > 0)) target_->Flush();
  }

  static void Set(Outcome& entry, SyncOutcome outcome, std::string reason) {
    entry.outcome = outcome;
    entry.reason = std::move(reason);
  }

  // Asks `question` about `target`; when the answer is not Yes, the action is skipped with the
  // matching reason.
  bool Agreed(const char* question, const std::string& target, const Refusals& refusals,
              Outcome& entry) {
    const Answer answer = Ask(question, target);
    if (answer == Answer::Yes) return true;
    Set(entry, SyncOutcome::Skipped,
        answer == Answer::Cancel ? refusals.cancelled
        : prompter_              ? refusals.declined
                                 : refusals.unasked);
    return false;
  }

  // Nobody to ask (an unattended run) means No; Yes to all and No to all answer the rest of the
  // run's questions; Cancel ends the run after this action.
  Answer Ask(const char* question, const std::string& target) {
    if (!prompter_) return Answer::No;
    if (answer_all_) return *answer_all_;
    Publish();  // the copies made ready go on while somebody thinks
    switch (ShowMessage(*prompter_, ReplacePlaceholder(question, "%FILE%", target), "",
                        MessageButtons::YesAllNoAllCancel, MessageIcon::Question)) {
      case MessageAnswer::Yes:
        return Answer::Yes;
      case MessageAnswer::YesToAll:
        answer_all_ = Answer::Yes;
        return Answer::Yes;
      case MessageAnswer::No:
        return Answer::No;
      case MessageAnswer::NoToAll:
        answer_all_ = Answer::No;
        return Answer::No;
      default:
        cancelled_ = true;
        return Answer::Cancel;
    }
  }

  SyncCollection& plan_;
  const SyncRules& rules_;
  FileSystem& fs_;
  ProgressSink& progress_;
  SyncStatusSink& status_;
  Prompter* prompter_;
  const StopToken& stop_;
  // A source whose status changed last before this moment is as the check read it when its size
  // and time text are; 0: the size and time text alone say so.
  int64_t unchanged_before_ns_;
  const RecentReads* recently_read_;
  SyncRoots roots_;
  std::unique_ptr<FolderHandle> source_;
  std::unique_ptr<FolderHandle> target_;
  std::optional<TargetDisposal> disposal_;  // what becomes of deleted and replaced target files
  std::unordered_set<std::string> known_folders_;  // target folders made sure of in this run
  std::optional<Answer> answer_all_;               // Yes to all or No to all was chosen
  bool cancelled_ = false;                         // Cancel was chosen at a question
  bool interrupted_ = false;                       // the stop ended a copy under way
  int64_t counter_ = 0;                            // actions reported
  int64_t bytes_done_ = 0;  // of every copy reported, done or not, so the total is reached

  // The actions visited and not yet reported, in the plan's order (main thread; a worker only
  // reads a handed slot's job and sets the outcome it points at).
  std::deque<Slot> slots_;
  std::unordered_multiset<uint64_t> busy_targets_;  // TargetKey of each copy handed out
  FolderCache source_folders_;
  FolderCache target_folders_;
  std::mutex disposal_mutex_;  // the disposal is one object for the whole run

  // The workers, when copies run on several threads. Last, so it goes first: its jobs point
  // into the slots and use everything above.
  std::optional<CopyPool> pool_;
};

}  // namespace

bool SourceIsNewer(FolderHandle& target_folder, std::string_view target,
                   FolderHandle& source_folder, std::string_view source) {
  auto t = target_folder.Stat(target);
  auto s = source_folder.Stat(source);
  if (!t || !s) return true;
  return Seconds(s->mtime_ns) - Seconds(t->mtime_ns) >= 1;
}

SyncResult SyncExecutor(SyncCollection& plan, const SyncRules& rules, const SyncEnvironment& env) {
  return Executor(plan, rules, env).Run();
}

}  // namespace bw

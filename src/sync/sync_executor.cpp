#include "sync/sync_executor.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/make_path.h"
#include "platform/time_text.h"
#include "project/cls_crc.h"
#include "project/file_fingerprint.h"
#include "sync/sync_roots.h"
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
constexpr char kDeclinedOverwrite[] = "not overwritten: the answer was No";
constexpr char kDeclinedDelete[] = "not deleted: the answer was No";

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
    // A plan with nothing to do touches neither folder and creates no target folder: an
    // unattended run after an unchanged check stays silent while the target's drive is away.
    if (plan_.Count() > 0) {
      if (auto problem = OpenRoots()) {
        result.problem = std::move(problem);
        return result;
      }
      // What the folders are, not only their names: a bind mount may show one folder under two.
      // The target is probed for writing only when some action may write or delete.
      const bool writes = std::any_of(plan_.begin(), plan_.end(),
                                      [](const auto& item) { return item->SkipReason.empty(); });
      if (auto problem = SyncRootsProblem(*source_, *target_, stop_, writes)) {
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
      if (IsCopy(item->Action)) copy_bytes += item->FileSize;
    }
    progress_.SetTotals(static_cast<int64_t>(plan_.Count()), copy_bytes);
    int64_t counter = 0;
    int64_t bytes_done = 0;  // of every copy visited, done or not, so the total is reached
    for (const auto& item : plan_) {
      if (stop_.Requested()) {
        result.stopped = true;
        Flush(result);
        return result;  // the status text stays, as after any stopped task
      }
      ++counter;
      result.Record(Carry(*item));
      progress_.SetValue(counter);
      if (IsCopy(item->Action)) bytes_done += item->FileSize;
      progress_.SetDone(counter, bytes_done);
    }
    Flush(result);
    status_.SetStatusText(false, {});
    result.completed = true;
    return result;
  }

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
    return std::nullopt;
  }

  SyncLogEntry Carry(const SyncClass& item) {
    SyncLogEntry entry{item.Action, item.FileName, item.TargetFile, SyncOutcome::Skipped, {}};
    if (!item.SkipReason.empty()) {
      entry.reason = item.SkipReason;
    } else if (!roots_.HoldsSource(item.FileName)) {
      entry.reason = kOutsideSourceFolder;
    } else if (!roots_.HoldsTarget(item.TargetFile) ||
               !roots_.HoldsTarget(item.TargetFolder + Separator(plan_.style()) + "x")) {
      entry.reason = kOutsideTargetFolder;
    } else {
      const std::string source = RelativeTo(item.FileName, roots_.source(), plan_.style());
      const std::string target = RelativeTo(item.TargetFile, roots_.target(), plan_.style());
      if (IsCopy(item.Action)) {
        Copy(item, source, target, entry);
      } else {
        Delete(item, source, target, entry);
      }
    }
    return entry;
  }

  void Copy(const SyncClass& item, const std::string& source, const std::string& target,
            SyncLogEntry& entry) {
    const size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
      // Actions come folder by folder: a folder made sure of for the last copy is not looked at
      // again. That saves a look, never a check: every operation below still resolves the whole
      // path without following a link, so a folder swapped meanwhile fails the copy.
      std::string folder = target.substr(0, slash);
      if (folder != known_folder_) {
        if (auto failure = MakeTargetFolder(folder)) {
          Set(entry, SyncOutcome::Failed, *failure);
          return;
        }
        known_folder_ = std::move(folder);
      }
    }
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
    progress_.SetAction("TXT_COPYFILES", item.FileName);
    if (rules_.SyncWarning && existing && existing->kind == EntryKind::File &&
        target_->OpenRead(target) && !Ask(kOverwriteQuestion, item.TargetFile)) {
      Set(entry, SyncOutcome::Skipped, kDeclinedOverwrite);
      return;
    }
    // Looked at last, just before the target is replaced.
    if (!SourceAsChecked(item, source, entry)) return;
    if (!target_->CopyFileFrom(*source_, source, target, &error)) {
      Set(entry, SyncOutcome::Failed, error.reason);
      return;
    }
    Set(entry, SyncOutcome::Copied, {});
  }

  void Delete(const SyncClass& item, const std::string& source, const std::string& target,
              SyncLogEntry& entry) {
    progress_.SetAction("TXT_DELETFILES", item.FileName);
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
    if (rules_.SyncWarning && !Ask(kDeleteQuestion, item.TargetFile)) {
      Set(entry, SyncOutcome::Skipped, kDeclinedDelete);
      return;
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
    if (!target_->RemoveFile(target, &error)) {
      Set(entry, SyncOutcome::Failed, error.reason);
      return;
    }
    Set(entry, SyncOutcome::Deleted, {});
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
  bool SourceAsChecked(const SyncClass& item, const std::string& source, SyncLogEntry& entry) {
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
    if (st->size != item.FileSize) {
      Set(entry, SyncOutcome::Skipped, kSourceChanged);
      return false;
    }
    // An unchanged time means an unchanged file; a moved one may only be a touch, which the
    // CRC settles.
    if (ModifiedText(st->mtime_ns) == item.FileModified) return true;
    auto crc = SourceCrcText(source, error);
    if (!crc) {
      Set(entry, error.missing ? SyncOutcome::Skipped : SyncOutcome::Failed,
          error.missing ? std::string(kSourceGone) : "the source: " + error.reason);
      return false;
    }
    if (*crc != item.CRC) {
      Set(entry, SyncOutcome::Skipped, kSourceChanged);
      return false;
    }
    return true;
  }

  // The CRC text of the source as the check makes it ("0" for an empty file).
  std::optional<std::string> SourceCrcText(const std::string& source, FsError& error) {
    auto reader = source_->OpenRead(source, &error);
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

  static void Set(SyncLogEntry& entry, SyncOutcome outcome, std::string reason) {
    entry.outcome = outcome;
    entry.reason = std::move(reason);
  }

  bool Ask(const char* question, const std::string& target) {
    if (!prompter_) return false;  // nobody to ask: never agree to overwrite or delete
    return ShowMessage(*prompter_, ReplacePlaceholder(question, "%FILE%", target), "",
                       MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
  }

  SyncCollection& plan_;
  const SyncRules& rules_;
  FileSystem& fs_;
  ProgressSink& progress_;
  SyncStatusSink& status_;
  Prompter* prompter_;
  const StopToken& stop_;
  SyncRoots roots_;
  std::unique_ptr<FolderHandle> source_;
  std::unique_ptr<FolderHandle> target_;
  std::string known_folder_;  // the target folder the last copy made sure of
};

}  // namespace

bool SourceIsNewer(FolderHandle& target_folder, std::string_view target,
                   FolderHandle& source_folder, std::string_view source) {
  auto t = target_folder.Stat(target);
  auto s = source_folder.Stat(source);
  if (!t || !s) return true;
  auto seconds = [](int64_t ns) {
    return ns >= 0 ? ns / 1000000000 : -((-ns + 999999999) / 1000000000);
  };
  return seconds(s->mtime_ns) - seconds(t->mtime_ns) >= 1;
}

SyncResult SyncExecutor(SyncCollection& plan, const SyncRules& rules, const SyncEnvironment& env) {
  return Executor(plan, rules, env).Run();
}

}  // namespace bw

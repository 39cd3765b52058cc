#include "sync/sync_executor.h"

#include <optional>
#include <unordered_set>

#include "platform/make_path.h"
#include "platform/time_text.h"
#include "project/file_fingerprint.h"
#include "project/project_file.h"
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
constexpr char kDeclinedOverwrite[] = "not overwritten: the answer was No";
constexpr char kDeclinedDelete[] = "not deleted: the answer was No";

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
    status_.SetStatusText(true, "TXT_SYNCRO2");
    plan_.AddRemotePath(plan_.TargetRoot);
    progress_.SetMax(static_cast<int64_t>(plan_.Count()));
    progress_.SetValue(0);
    int64_t counter = 0;
    for (const auto& item : plan_) {
      if (stop_.Requested()) {
        result.stopped = true;
        Flush(result);
        return result;  // the status text stays, as after any stopped task
      }
      ++counter;
      result.Record(Carry(*item));
      progress_.SetValue(counter);
    }
    Flush(result);
    status_.SetStatusText(false, {});
    result.completed = true;
    return result;
  }

 private:
  SyncLogEntry Carry(const SyncClass& item) {
    SyncLogEntry entry{item.Action, item.FileName, item.TargetFile, SyncOutcome::Skipped, {}};
    if (!item.SkipReason.empty()) {
      entry.reason = item.SkipReason;
    } else if (!roots_.HoldsSource(item.FileName)) {
      entry.reason = kOutsideSourceFolder;
    } else if (!roots_.HoldsTarget(item.TargetFile) ||
               !roots_.HoldsTarget(item.TargetFolder + Separator(plan_.style()) + "x")) {
      entry.reason = kOutsideTargetFolder;
    } else if (auto leak = LinkOnTheWay(item.TargetFolder)) {
      entry.reason = *leak;
    } else if (IsCopy(item.Action)) {
      Copy(item, entry);
    } else {
      Delete(item, entry);
    }
    return entry;
  }

  void Copy(const SyncClass& item, SyncLogEntry& entry) {
    const std::string& source = item.FileName;
    const std::string& target = item.TargetFile;
    if (!FolderExists(fs_, item.TargetFolder) && !MakePath(fs_, item.TargetFolder)) {
      Set(entry, SyncOutcome::Failed, kNoFolder);
      return;
    }
    if (rules_.SyncOnlyNewer && !SourceIsNewer(fs_, target, source)) {
      Set(entry, SyncOutcome::UpToDate, kNotOlder);
      return;
    }
    progress_.SetAction("TXT_COPYFILES", source);
    if (rules_.SyncWarning && CanOpenFile(target, fs_) && !Ask(kOverwriteQuestion, target)) {
      Set(entry, SyncOutcome::Skipped, kDeclinedOverwrite);
      return;
    }
    // Looked at last, just before the target is replaced.
    if (auto changed = SourceChanged(item)) {
      Set(entry, SyncOutcome::Skipped, *changed);
      return;
    }
    std::string why;
    if (!fs_.CopyFileAtomic(source, target, &why)) {
      Set(entry, SyncOutcome::Failed, why);
      return;
    }
    Set(entry, SyncOutcome::Copied, {});
  }

  void Delete(const SyncClass& item, SyncLogEntry& entry) {
    const std::string& target = item.TargetFile;
    progress_.SetAction("TXT_DELETFILES", item.FileName);
    if (!CanOpenFile(target, fs_)) {
      if (fs_.Stat(target)) {
        Set(entry, SyncOutcome::Skipped, kTargetNotFile);
      } else {
        Set(entry, SyncOutcome::UpToDate, kNothingToDelete);
      }
      return;
    }
    if (rules_.SyncWarning && !Ask(kDeleteQuestion, target)) {
      Set(entry, SyncOutcome::Skipped, kDeclinedDelete);
      return;
    }
    // The copy may be the only one left of a file that came back since the check.
    if (auto st = fs_.Stat(item.FileName); st && st->kind == EntryKind::File) {
      Set(entry, SyncOutcome::Skipped, kSourceBack);
      return;
    }
    std::string why;
    if (!fs_.RemoveFile(target, &why)) {
      Set(entry, SyncOutcome::Failed, why);
      return;
    }
    Set(entry, SyncOutcome::Deleted, {});
  }

  // New copies are not flushed one by one; once for the run, the target's file system is, so a
  // run that reports its copies done has them on disk. A failure here cannot be pinned on a file,
  // and every copy already succeeded, so it is not reported.
  void Flush(const SyncResult& result) {
    if (result.copied > 0 || result.deleted > 0)
      fs_.FlushFileSystem(roots_.target() + Separator(plan_.style()));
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

  // Whether the source differs from what the check saw: gone, another size, or (when its time
  // moved) other contents.
  std::optional<std::string> SourceChanged(const SyncClass& item) {
    auto st = fs_.Stat(item.FileName);
    if (!st || st->kind != EntryKind::File) return std::string(kSourceGone);
    if (st->size != item.FileSize) return std::string(kSourceChanged);
    // An unchanged time means an unchanged file; a moved one may only be a touch, which the
    // CRC settles.
    if (ModifiedText(st->mtime_ns) != item.FileModified &&
        FileCrcText(item.FileName, fs_) != item.CRC) {
      return std::string(kSourceChanged);
    }
    return std::nullopt;
  }

  // A link (or another non-folder) at a level of the target folder below its root would carry
  // the copy or the deletion somewhere else; the target root itself may be a link the user chose.
  std::optional<std::string> LinkOnTheWay(const std::string& folder) {
    if (plan_.style() != NativePathStyle()) return std::nullopt;
    const char sep = Separator(plan_.style());
    for (size_t end = folder.find(sep, roots_.target().size() + 1); end != std::string::npos;
         end = folder.find(sep, end + 1)) {
      std::string level = folder.substr(0, end);
      if (folder_ok_.count(level)) continue;
      auto st = fs_.Stat(level);
      if (!st) return std::nullopt;  // not there yet: nothing below it exists either
      if (st->kind == EntryKind::Other) {
        return "outside the folders: " + level + " is a link or a special file";
      }
      if (st->kind == EntryKind::File) return std::nullopt;  // MakePath will report it
      folder_ok_.insert(std::move(level));
    }
    return std::nullopt;
  }

  SyncCollection& plan_;
  const SyncRules& rules_;
  FileSystem& fs_;
  ProgressSink& progress_;
  SyncStatusSink& status_;
  Prompter* prompter_;
  const StopToken& stop_;
  SyncRoots roots_;
  std::unordered_set<std::string> folder_ok_;
};

}  // namespace

bool SourceIsNewer(FileSystem& fs, const std::string& target, const std::string& source) {
  auto t = fs.Stat(target);
  auto s = fs.Stat(source);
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

#include "project/check_engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/time_text.h"
#include "project/cls_crc.h"
#include "project/crc_kernels.h"
#include "project/file_fingerprint.h"
#include "project/folder_recursion.h"
#include "project/hash_table.h"
#include "project/text_arena.h"
#include "text/lang_text.h"

namespace bw {

std::atomic<bool>& StopRequested() {
  static std::atomic<bool> flag{false};
  return flag;
}

bool IsChanged(const FileClass& a, const FileClass& b) {
  return a.FileSize != b.FileSize || a.CRC != b.CRC;
}

namespace {

using Clock = std::chrono::steady_clock;

// The found paths, in the walk's order, without an allocation each.
class PathList {
 public:
  void Add(std::string_view path) { paths_.push_back(arena_.Add(path)); }
  size_t size() const { return paths_.size(); }
  std::string_view operator[](size_t i) const { return paths_[i]; }

 private:
  TextArena arena_;
  std::deque<std::string_view> paths_;  // grows in blocks, never copies what it holds
};

// What the walk found, in the order it reported it.
class FoundFilesListener : public FolderRecursionListener {
 public:
  FoundFilesListener(FolderRecursion& walk, std::atomic<bool>& stop, ProgressSink& progress)
      : walk_(walk), stop_(stop), progress_(progress) {}

  PathList paths;

  void FileFound(const std::string& path, const std::string& folder) override {
    paths.Add(path);
    Poll(folder);
  }
  void SearchPath(const std::string& folder) override { Poll(folder); }

 private:
  void Poll(const std::string& where) {
    if (stop_.load(std::memory_order_relaxed)) walk_.StopSearching();
    auto now = Clock::now();
    if (now - last_ >= std::chrono::milliseconds(100)) {
      last_ = now;
      progress_.SetFile(where);
      progress_.SetValue(static_cast<int64_t>(paths.size()));
    }
  }

  FolderRecursion& walk_;
  std::atomic<bool>& stop_;
  ProgressSink& progress_;
  Clock::time_point last_{};
};

// The file types of a project as the check matches them: upper-cased entries, compared exactly
// with the upper-cased extension, so "gif" matches a.GIF but ".gif" or "*.gif" match nothing.
class TypeMatcher {
 public:
  explicit TypeMatcher(const ProjectDefinition& record) : all_(record.AllFiles) {
    if (all_) return;
    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
      size_t end = record.FileTypes.find(';', start);
      entries.push_back(ToUpper(record.FileTypes.substr(start, end - start)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    table_.MaxSize(static_cast<int64_t>(entries.size()) * 5);
    for (const auto& e : entries) table_.PutItem(e, e, 1);
  }

  bool Matches(std::string_view path) {
    return all_ || table_.IsInCollection(FileExtension(path), {}, false);
  }

 private:
  bool all_;
  HashTable table_;
};

enum class Outcome : uint8_t { Ok, Vanished, SkippedEmpty, Unreadable, Unstable, Stopped };

// Kept for every matched file until the matching pass, so it stays small: the CRC as a number
// and the reason of a failure as an error kind.
struct Fingerprint {
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint32_t crc = 0;
  Outcome outcome = Outcome::Vanished;
  bool has_crc = false;  // false: empty or unreadable, whose CRC text is "0"
  std::string CrcText() const {
    return has_crc ? bw::CrcText(static_cast<int32_t>(crc)) : std::string("0");
  }
};

std::string Reason(const Fingerprint& fp) {
  return fp.outcome == Outcome::Unstable ? "the file changed while it was being read"
                                         : "the file could not be read";
}

Fingerprint TakeFingerprint(FileSystem& fs, const std::string& path, bool include_null,
                            const std::atomic<bool>& stop, std::atomic<int64_t>& bytes) {
  Fingerprint fp;
  auto reader = fs.OpenRead(path);
  std::optional<FileStat> before = reader ? reader->Stat() : fs.Stat(path);
  if (!before || before->kind != EntryKind::File) return fp;  // vanished (or replaced)
  fp.size = before->size;
  fp.mtime_ns = before->mtime_ns;
  if (fp.size == 0 && !include_null) {
    fp.outcome = Outcome::SkippedEmpty;
    return fp;
  }
  if (!reader) {
    fp.outcome = Outcome::Unreadable;
    return fp;
  }
  if (fp.size == 0) {
    fp.outcome = Outcome::Ok;
    return fp;
  }
  uint32_t reg = 0xFFFFFFFFu;
  FileReadResult read = ReadFileBlocks(
      *reader,
      [&](const uint8_t* data, size_t size) {
        reg = Crc32UpdateFast(reg, data, size);
        bytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
      },
      &stop, before->size);
  if (read.stopped) {
    fp.outcome = Outcome::Stopped;
    return fp;
  }
  if (!read.ok) {
    fp.outcome = Outcome::Unreadable;
    return fp;
  }
  // A file written to while it was read would get the CRC of no version of it.
  std::optional<FileStat> after = reader->Stat();
  if (!after || after->size != before->size || after->mtime_ns != before->mtime_ns ||
      read.bytes != before->size) {
    fp.outcome = Outcome::Unstable;
    return fp;
  }
  fp.has_crc = true;
  fp.crc = reg ^ 0xFFFFFFFFu;
  fp.outcome = Outcome::Ok;
  return fp;
}

// Fingerprints the files on `threads` workers; the calling thread reports progress meanwhile.
// Results are indexed like `paths`, so what follows runs in the walk's order whatever the
// number of threads.
std::vector<Fingerprint> FingerprintAll(FileSystem& fs, const PathList& found,
                                        const std::vector<uint32_t>& paths, bool include_null,
                                        unsigned threads, std::atomic<bool>& stop,
                                        ProgressSink& progress, int64_t& bytes_read) {
  std::vector<Fingerprint> results(paths.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::atomic<int64_t> bytes{0};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = 0;

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, paths.size())));
  std::vector<std::thread> workers;
  running = threads;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (;;) {
        size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= paths.size() || stop.load(std::memory_order_relaxed)) break;
        results[i] = TakeFingerprint(fs, std::string(found[paths[i]]), include_null, stop, bytes);
        done.fetch_add(1, std::memory_order_relaxed);
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) finished.notify_all();
    });
  }
  {
    std::unique_lock<std::mutex> lock(mutex);
    int64_t reported_bytes = 0;
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
      size_t d = done.load(std::memory_order_relaxed);
      progress.SetValue(static_cast<int64_t>(d));
      if (d < paths.size()) progress.SetFile(std::string(found[paths[d]]));
      int64_t b = bytes.load(std::memory_order_relaxed);
      progress.AddBytes(b - reported_bytes);
      reported_bytes = b;
    }
    progress.SetValue(static_cast<int64_t>(done.load()));
    progress.AddBytes(bytes.load() - reported_bytes);
  }
  for (auto& w : workers) w.join();
  bytes_read = bytes.load();
  return results;
}

// Compares two files byte for byte, through two buffers that live as long as the comparer;
// false when either file cannot be read to the end.
class ContentComparer {
 public:
  explicit ContentComparer(FileSystem& fs) : fs_(fs), a_(kBlock), b_(kBlock) {}

  bool Same(const std::string& a, const std::string& b) {
    auto ra = fs_.OpenRead(a);
    auto rb = fs_.OpenRead(b);
    if (!ra || !rb) return false;
    for (;;) {
      int64_t na = ra->Read(a_.data(), kBlock);
      if (na < 0) return false;
      int64_t got = 0;
      while (got < na) {  // a short read on one side must not look like a difference
        int64_t nb = rb->Read(b_.data() + got, static_cast<size_t>(na - got));
        if (nb <= 0) return false;
        got += nb;
      }
      if (na == 0) {
        uint8_t extra;
        return rb->Read(&extra, 1) == 0;
      }
      if (std::memcmp(a_.data(), b_.data(), static_cast<size_t>(na)) != 0) return false;
    }
  }

 private:
  static constexpr size_t kBlock = 1 << 18;
  FileSystem& fs_;
  std::vector<uint8_t> a_, b_;
};

// Files of one CRC text split into groups of truly equal contents: equal size, then equal bytes.
// A CRC-32 is not proof; with a hundred thousand files an accidental pair is likely.
std::vector<std::vector<std::string>> SplitByContents(ContentComparer& compare,
                                                      const std::vector<std::string>& members,
                                                      const FileCollection& files) {
  std::vector<std::vector<std::string>> groups;
  std::vector<int64_t> group_sizes;
  for (const auto& path : members) {
    const FileClass* record = files.Item(path);
    if (!record) continue;
    const int64_t size = record->FileSize;
    bool placed = false;
    for (size_t g = 0; g < groups.size() && !placed; ++g) {
      if (group_sizes[g] != size) continue;
      if (size == 0 || compare.Same(groups[g].front(), path)) {
        groups[g].push_back(path);
        placed = true;
      }
    }
    if (!placed) {
      groups.push_back({path});
      group_sizes.push_back(size);
    }
  }
  return groups;
}

}  // namespace

CheckResult CheckSync(ProjectState& state, const CheckSettings& settings,
                      const CheckEnvironment& env) {
  FileSystem& fs = env.fs ? *env.fs : RealFileSystem();
  ProgressSink& progress = env.progress ? *env.progress : NullProgress();
  std::atomic<bool>& stop = env.stop ? *env.stop : StopRequested();
  NullDocumentOpener no_opener;
  DocumentOpener& opener = env.opener ? *env.opener : no_opener;
  const ProjectDefinition& record = state.record;

  CheckResult result;
  stop.store(false);
  progress.AddTask(LangText("TXT_FILE_SEARCHING"));
  const std::string start_time =
      ModifiedText(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count());

  // Searching: the walk only lists.
  FolderRecursion walk(fs);
  FoundFilesListener found(walk, stop, progress);
  walk.SetListener(&found);
  const bool walked = walk.RecurseFolder(record.Path, false, record.IncludeSubfolders);
  result.files_found = static_cast<int64_t>(found.paths.size());
  if (!walked) {
    result.stopped = stop.load();
    if (!result.stopped) {
      result.failed_folder = walk.FailedFolder();
      result.failure_reason = walk.FailureReason();
      if (env.prompter) {
        std::string text = ReplacePlaceholder(
            ReplacePlaceholder(LangText("TXT_FOLDER_NOT_READ"), "%FOLDER%", result.failed_folder),
            "%REASON%", result.failure_reason);
        ShowMessage(*env.prompter, text, "", MessageButtons::Ok, MessageIcon::Critical);
      }
    }
    stop.store(false);
    return result;
  }

  // Fingerprinting: only files of the project's types are read, each once, on every core.
  progress.FullView();
  TypeMatcher types(record);
  std::vector<uint32_t> matched;
  matched.reserve(found.paths.size());
  for (size_t i = 0; i < found.paths.size(); ++i) {
    if (types.Matches(found.paths[i])) matched.push_back(static_cast<uint32_t>(i));
  }
  progress.AddTask(LangText("TXT_FILE_PROSESSING"));
  progress.SetMax(static_cast<int64_t>(matched.size()));
  progress.SetValue(0);
  std::vector<Fingerprint> prints = FingerprintAll(fs, found.paths, matched, settings.include_null,
                                                   env.threads, stop, progress, result.bytes_read);

  // Matching, in the walk's order, against a working list made anew from the baseline.
  FileCollection working(state.BaselineFiles.policy());
  working.Reserve(state.BaselineFiles.Count() + matched.size() / 8);
  for (const FileClass& b : state.BaselineFiles) {
    working.Add(b.FileName, b.FileSize, b.CRC, b.FileModified, false);
  }
  HashTable dup_table;
  dup_table.MaxSize(static_cast<int64_t>(found.paths.size()) * 5);
  DublicateClass crc_groups;
  for (size_t i = 0; i < matched.size() && !stop.load(std::memory_order_relaxed); ++i) {
    const std::string path(found.paths[matched[i]]);
    const Fingerprint& fp = prints[i];
    if (fp.outcome == Outcome::Vanished || fp.outcome == Outcome::SkippedEmpty) continue;
    if (fp.outcome == Outcome::Stopped) break;
    FileClass* w = working.Item(path);
    if (fp.outcome == Outcome::Unstable) {
      result.errors.push_back({path, Reason(fp)});
      if (w) w->DoExist = true;  // seen, but keeps the state it had
      continue;
    }
    if (fp.outcome == Outcome::Unreadable) result.errors.push_back({path, Reason(fp)});
    std::string crc = fp.CrcText();
    // Files that could not be read never form a duplicate group.
    if (settings.check_double && fp.outcome == Outcome::Ok) {
      if (dup_table.IsInCollection(crc, {}, false)) {
        FileHolder* group = crc_groups.Item(crc);
        if (!group) group = crc_groups.Add(crc, std::string(dup_table.ReturnValue()));
        group->SubFiles().Add(path, path);
      } else {
        dup_table.PutItem(crc, path, 1);
      }
    }
    if (w) {
      if (w->FileSize != fp.size || w->CRC != crc) {
        w->CopyToOld();
        w->CRC = std::move(crc);
        w->FileSize = fp.size;
        w->FileName = path;  // the spelling found on disk
        w->FileModified = ModifiedText(fp.mtime_ns);
      }
      w->DoExist = true;
      w->IsNew = false;
    } else {
      w = working.Add(path, fp.size, std::move(crc), ModifiedText(fp.mtime_ns), false);
      w->DoExist = true;
      w->IsNew = true;
    }
    w->IsDirty = true;
  }
  if (stop.load()) {
    // A stopped run leaves no partial results: the project stays as it was.
    progress.AddTask(LangText("TXT_RESET_FILELIST"));
    result.stopped = true;
    stop.store(false);
    return result;
  }

  // Duplicates: within each CRC group, only files of equal size and equal bytes.
  DublicateClass groups;
  int64_t duplicate_count = 0;
  if (settings.check_double && crc_groups.Count() > 0) {
    progress.AddTask(LangText("TXT_DUPLICATED_FILES2"));
    ContentComparer compare(fs);
    for (const auto& group : crc_groups) {
      std::vector<std::string> members = {group->FileName};
      for (const auto& sub : group->SubFiles()) members.push_back(sub->Value);
      int part = 0;
      for (auto& same : SplitByContents(compare, members, working)) {
        if (same.size() < 2) continue;
        std::string key = group->Key;
        if (++part > 1) key += "-" + std::to_string(part);
        FileHolder* holder = groups.Add(key, same.front());
        for (size_t k = 1; k < same.size(); ++k) holder->SubFiles().Add(same[k], same[k]);
        duplicate_count += static_cast<int64_t>(same.size());
      }
    }
  }

  // The run completed: the new result replaces the old one.
  state.WorkingFiles = std::move(working);
  state.WorkingFromCheck = true;
  state.DuplicateGroups = std::move(groups);
  state.record.LastRefresh = RefreshStamp();
  state.record.Checked = true;
  state.record.Modified = true;
  result.log.ProjectID = 0;
  result.rows =
      state.ClassifyFiles(settings.exclude, settings.report.logging ? &result.log : nullptr);
  state.counts.Duplicates = duplicate_count;
  result.log.StartRunning = start_time;
  result.completed = true;
  if (auto written = FinishRunLog(result.log, true, settings.report, fs, opener)) {
    result.report_path = *written;
  }
  return result;
}

}  // namespace bw

#include "project/check_engine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "platform/case_fold.h"
#include "platform/make_path.h"
#include "platform/release_memory.h"
#include "platform/thread_priority.h"
#include "platform/time_text.h"
#include "project/check_stages.h"
#include "project/cls_crc.h"
#include "project/crc_kernels.h"
#include "project/file_fingerprint.h"
#include "project/folder_recursion.h"
#include "project/hash_table.h"
#include "project/hidden_name.h"
#include "text/lang_text.h"

namespace bw {

bool IsChanged(const FileClass& a, const FileClass& b) {
  return a.FileSize != b.FileSize || a.CRC != b.CRC;
}

std::string CheckErrorsText(const std::vector<CheckError>& errors, size_t max_listed) {
  if (errors.empty()) return {};
  std::string text =
      ReplacePlaceholder(LangText("TXT_CHECK_NOT_READ"), "%COUNT%", std::to_string(errors.size()));
  text += '\n';
  const size_t listed = std::min(errors.size(), max_listed);
  for (size_t i = 0; i < listed; ++i) text += "\n" + errors[i].path + ": " + errors[i].reason;
  if (listed < errors.size()) {
    text += "\n" + ReplacePlaceholder(LangText("TXT_CHECK_NOT_READ_MORE"), "%COUNT%",
                                      std::to_string(errors.size() - listed));
  }
  return text;
}

CheckSettings CheckSettingsOf(const AppSettingsRecord& app) {
  CheckSettings settings;
  settings.include_null = app.INCNULL;
  settings.check_double = app.CHECKDOUBLE;
  settings.exclude = app.EXCLUDE;
  settings.report.logging = app.LOGGING;
  settings.report.show_log = app.SHOWLOG;
  settings.report.log_path = app.LOGPATH;
  return settings;
}

std::optional<Problem> CheckPreconditions(FileSystem& fs, const ProjectDefinition& record) {
  if (record.Path.empty() || !FolderExists(fs, record.Path)) {
    return Problem{"TXT_FOLDER_NOT_EXIST", record.Path, "open", {}};
  }
  if (!record.AllFiles && record.FileTypes.empty()) {
    return Problem{"TXT_FILETYPE_NOT_EXIST", {}, {}, {}};
  }
  return std::nullopt;
}

std::string Fingerprint::CrcText() const {
  return has_crc ? bw::CrcText(static_cast<int32_t>(crc)) : std::string("0");
}

namespace {

// Fingerprints the files of one folder as FolderHandle::ReadWholeFiles reads them, into their
// places in a batch: one running CRC per file of the batch.
class FingerprintSink : public WholeFileSink {
 public:
  explicit FingerprintSink(std::atomic<int64_t>& bytes)
      : bytes_(bytes), recent_from_(NowNs() - kNsPerSecond) {}

  // The next files: `ids[k]` is where the k-th file's fingerprint goes in `batch`, counted from
  // its first.
  void Start(const std::vector<uint32_t>& ids, PrintBatch& batch) {
    ids_ = &ids;
    batch_ = &batch;
    crcs_.assign(ids.size(), 0xFFFFFFFFu);
  }
  // Progress learns the bytes read about every megabyte and at the end of each batch.
  void Flush() {
    if (unreported_ == 0) return;
    bytes_.fetch_add(unreported_, std::memory_order_relaxed);
    unreported_ = 0;
  }

  void Block(size_t index, const uint8_t* data, size_t size) override {
    crcs_[index] = Crc32UpdateFast(crcs_[index], data, size);
    unreported_ += static_cast<int64_t>(size);
    if (unreported_ >= (int64_t{1} << 20)) Flush();
  }

  // Only the system's "does not exist" makes a file Vanished: a file that cannot be reached or
  // opened for any other reason is Unreadable, with the system's reason, and keeps its last
  // state.
  void Done(size_t index, WholeRead end, const FileStat* status, const FsError& error) override {
    const uint32_t at = (*ids_)[index];
    Fingerprint& fp = batch_->prints[at];
    if (status && status->kind == EntryKind::File) {
      fp.size = status->size;
      fp.mtime_ns = status->mtime_ns;
      if (!batch_->identities.empty()) batch_->identities[at] = {status->device, status->inode};
      if (status->ctime_ns >= recent_from_) {
        batch_->recent.emplace_back(at, ReadStamp{status->mtime_ns, status->ctime_ns});
      }
    }
    const auto unreadable = [&](std::string reason) {
      fp.outcome = ReadOutcome::Unreadable;
      batch_->reasons.emplace_back(batch_->first + at, std::move(reason));
    };
    switch (end) {
      case WholeRead::Read:
        fp.outcome = ReadOutcome::Ok;
        fp.has_crc = fp.size > 0;
        if (fp.has_crc) fp.crc = crcs_[index] ^ 0xFFFFFFFFu;
        break;
      case WholeRead::Missing:
        fp.outcome = ReadOutcome::Vanished;
        break;
      case WholeRead::SkippedEmpty:
        fp.outcome = ReadOutcome::SkippedEmpty;
        break;
      case WholeRead::NotOpened:
        unreadable(error.reason);
        break;
      case WholeRead::NotAFile:
        unreadable("it is no longer a regular file");
        break;
      case WholeRead::NoStatus:
        unreadable("its status could not be read");
        break;
      case WholeRead::Cut:
        unreadable("the file could not be read to the end");
        break;
      case WholeRead::Changed:
        fp.outcome = ReadOutcome::Unstable;
        break;
      case WholeRead::Stopped:
        fp.outcome = ReadOutcome::Stopped;
        break;
    }
  }

 private:
  std::atomic<int64_t>& bytes_;
  // A file whose status changed since then is noted with the times read (PrintBatch::recent).
  int64_t recent_from_;
  const std::vector<uint32_t>* ids_ = nullptr;
  PrintBatch* batch_ = nullptr;
  std::vector<uint32_t> crcs_;
  int64_t unreported_ = 0;
};

// Compares two files byte for byte, through two buffers that live as long as the comparer, and
// polls the stop request between blocks: two large equal files take as long to compare as to read.
class ContentComparer {
 public:
  enum class Verdict { Same, Different, Stopped };

  ContentComparer(const CheckRoot& root, const StopToken& stop)
      : root_(root), stop_(stop), a_(kBlock), b_(kBlock) {}

  // Different as well when either file cannot be read to the end. `a` and `b` are paths the walk
  // reported; both are opened below the root.
  Verdict Compare(std::string_view a, std::string_view b) {
    auto ra = root_.folder().OpenRead(root_.RelativeOf(a));
    auto rb = root_.folder().OpenRead(root_.RelativeOf(b));
    if (!ra || !rb) return Verdict::Different;
    for (;;) {
      if (stop_.Requested()) return Verdict::Stopped;
      int64_t na = ra->Read(a_.data(), kBlock);
      if (na < 0) return Verdict::Different;
      int64_t got = 0;
      while (got < na) {  // a short read on one side must not look like a difference
        int64_t nb = rb->Read(b_.data() + got, static_cast<size_t>(na - got));
        if (nb <= 0) return Verdict::Different;
        got += nb;
      }
      if (na == 0) {
        uint8_t extra;
        return rb->Read(&extra, 1) == 0 ? Verdict::Same : Verdict::Different;
      }
      if (std::memcmp(a_.data(), b_.data(), static_cast<size_t>(na)) != 0) {
        return Verdict::Different;
      }
    }
  }

 private:
  static constexpr size_t kBlock = 1 << 18;
  const CheckRoot& root_;
  const StopToken& stop_;
  std::vector<uint8_t> a_, b_;
};

// Files of one CRC text, each by its place in `paths`, split into groups of truly equal contents:
// equal size, then equal bytes. A CRC-32 is not proof; with a hundred thousand files an
// accidental pair is likely. Each group keeps the order of `members`. nullopt when stopped.
struct SameContents {
  int64_t size = 0;
  std::vector<uint32_t> places;
};
std::optional<std::vector<SameContents>> SplitByContents(ContentComparer& compare,
                                                         const std::vector<uint32_t>& members,
                                                         const PathList& paths,
                                                         const FileCollection& files) {
  std::vector<SameContents> groups;
  std::string path, first;  // made anew for each look, so no member's path is kept
  for (uint32_t place : members) {
    const FileClass* record = files.Item(paths.Path(place, path));
    if (!record) continue;
    const int64_t size = record->FileSize;
    bool placed = false;
    for (size_t g = 0; g < groups.size() && !placed; ++g) {
      if (groups[g].size != size) continue;
      const auto verdict = size == 0
                               ? ContentComparer::Verdict::Same
                               : compare.Compare(paths.Path(groups[g].places.front(), first), path);
      if (verdict == ContentComparer::Verdict::Stopped) return std::nullopt;
      if (verdict == ContentComparer::Verdict::Same) {
        groups[g].places.push_back(place);
        placed = true;
      }
    }
    if (!placed) groups.push_back({size, {place}});
  }
  return groups;
}

}  // namespace

CheckRoot::CheckRoot(FolderHandle& folder)
    : folder_(folder), prefix_size_(WalkPrefix(folder.PathOf({})).size()) {}

TypeMatcher::TypeMatcher(const ProjectDefinition& record) : all_(record.AllFiles) {
  if (all_) return;
  std::vector<std::string> entries;
  size_t start = 0;
  for (;;) {
    size_t end = record.FileTypes.find(';', start);
    entries.push_back(CaseKey(record.FileTypes.substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  table_.MaxSize(static_cast<int64_t>(entries.size()) * 5);
  for (const auto& e : entries) table_.PutItem(e, e, 1);
}

bool TypeMatcher::Matches(std::string_view path) {
  return all_ || table_.IsInCollection(FileExtension(path), {}, false);
}

CheckScope::CheckScope(const ProjectDefinition& record, PathKeyPolicy policy, const StopToken* stop)
    : prefix_(WalkPrefix(record.Path)),
      policy_(policy),
      subfolders_(record.IncludeSubfolders),
      types_(record),
      exclude_(record.Exclude, policy.rule()),
      stop_(stop) {}

bool CheckScope::Examines(std::string_view path) {
  if (stop_ && !stopped_ && looked_at_++ % kPathsBetweenStopLooks == 0) {
    stopped_ = stop_->Requested();
  }
  if (stopped_) return false;
  if (path.size() <= prefix_.size() || !policy_.Equal(path.substr(0, prefix_.size()), prefix_)) {
    return true;
  }
  const std::string_view relative = path.substr(prefix_.size());
  constexpr char kSep = Separator(NativePathStyle());
  if (!subfolders_ && relative.find(kSep) != std::string_view::npos) return false;
  // Hidden at any level: the walk never enters a hidden folder nor reports a hidden file.
  if (HasHiddenLevel(relative, kSep)) return false;
  // Excluded: out of the project, so the baseline's record is not reported deleted either.
  if (exclude_.Covers(relative)) return false;
  return types_.Matches(path);
}

void PathList::AddFolder(std::string_view folder, size_t files, size_t name_bytes) {
  folder_texts_.append(folder);
  folder_ends_.push_back(static_cast<uint32_t>(folder_texts_.size()));
  folder_firsts_.push_back(static_cast<uint32_t>(size_));
  Piece& piece = pieces_.emplace_back();
  piece.names.reserve(name_bytes);
  piece.ends.reserve(files);
}

void PathList::AddFolder(std::string_view folder, std::string&& names,
                         std::vector<uint32_t>&& ends) {
  AddFolder(folder);
  size_ += ends.size();
  pieces_.back() = {std::move(names), std::move(ends)};
}

void PathList::Add(std::string_view path) {
  constexpr char kSep = Separator(NativePathStyle());
  const size_t sep = path.rfind(kSep);
  const std::string_view folder = path.substr(0, sep == std::string_view::npos ? 0 : sep + 1);
  if (folder_ends_.empty() || Folder(static_cast<uint32_t>(folder_ends_.size() - 1)) != folder) {
    AddFolder(folder);
  }
  AddName(path.substr(folder.size()));
}

WalkOutcome WalkProjectFolder(FileSystem& /*fs*/, const CheckRoot& root,
                              const ProjectDefinition& record, const StopToken& stop,
                              ProgressSink& progress, bool list_sizes, bool with_status,
                              unsigned threads) {
  WalkOutcome outcome;
  const ExcludeMatcher exclude(record.Exclude, PathKeyPolicy().rule());
  ParallelFolderWalk walk(root.folder(), record.IncludeSubfolders, list_sizes || with_status,
                          exclude.empty() ? nullptr : &exclude);
  const bool reached_end = walk.Run(threads, stop, [&](int64_t files, const std::string& folder) {
    progress.SetFile(folder);
    progress.SetValue(files);
  });
  outcome.completed = reached_end && !stop.Requested();
  if (stop.Requested()) return outcome;
  if (!reached_end) {
    // Only the watched folder itself failing ends the walk; it is its one failure.
    const FolderFailure& failed = walk.Failures().front();
    outcome.problem = Problem{"TXT_FOLDER_NOT_READ", failed.folder, "list", failed.reason};
    return outcome;
  }
  outcome.unread = walk.Failures();
  const size_t files = static_cast<size_t>(walk.FilesFound());
  outcome.paths.ReserveFolders(walk.FoldersWithFiles());
  // A quick re-check's sizes come with the rest of the listing; a re-check looks at none.
  const bool sizes_only = list_sizes && !with_status;
  if (sizes_only) outcome.sizes.reserve(files);
  if (with_status) outcome.listed.reserve(files);
  walk.TakeFiles([&](std::string_view folder, std::string& names, std::vector<uint32_t>& ends,
                     std::vector<ListedFile>& status) {
    outcome.paths.AddFolder(folder, std::move(names), std::move(ends));
    if (with_status) {
      outcome.listed.insert(outcome.listed.end(), status.begin(), status.end());
    } else if (sizes_only) {
      for (const ListedFile& listed : status) outcome.sizes.push_back(listed.size);
    }
  });
  progress.SetValue(static_cast<int64_t>(files));
  return outcome;
}

int64_t ExpectedBytes(const WalkOutcome& walk, const MatchedFiles& matched,
                      const FileCollection& baseline) {
  int64_t total = 0;
  std::string path;
  for (size_t k = 0; k < matched.size(); ++k) {
    const uint32_t i = matched[k];
    if (const int64_t size = walk.SizeOf(i); size >= 0) {
      total += size;
    } else if (const FileClass* known = baseline.Item(walk.paths.Path(i, path))) {
      total += std::max<int64_t>(known->FileSize, 0);
    }
  }
  return total;
}

MatchedFiles MatchFileTypes(const PathList& paths, const ProjectDefinition& record) {
  if (record.AllFiles) return MatchedFiles::All(paths.size());
  TypeMatcher types(record);
  std::vector<uint32_t> matched;
  matched.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    if (types.Matches(paths.Name(i))) matched.push_back(static_cast<uint32_t>(i));
  }
  if (matched.size() == paths.size()) return MatchedFiles::All(paths.size());
  return MatchedFiles(std::move(matched));
}

std::vector<bool> TrustUnchanged(const FileCollection& baseline, const WalkOutcome& walk,
                                 const MatchedFiles& matched, bool include_null) {
  std::vector<bool> trusted(matched.size(), false);
  std::string buffer;
  for (size_t i = 0; i < matched.size(); ++i) {
    const uint32_t at = matched[i];
    if (at >= walk.listed.size()) continue;
    const ListedFile& listed = walk.listed[at];
    // An empty file INCNULL leaves out goes the usual way, which leaves it out of the list.
    if (listed.size < 0 || (listed.size == 0 && !include_null)) continue;
    const std::string_view path = walk.paths.Path(at, buffer);
    const FileClass* b = baseline.Item(path);
    // The spelling too: a record of a name differing only in letter case is another file here.
    if (!b || !b->HasQuick || b->FileName != path) continue;
    const QuickStamp& quick = b->Quick();
    trusted[i] = b->FileSize == listed.size && quick.mtime_ns == listed.mtime_ns &&
                 quick.device == listed.device && quick.inode == listed.inode;
  }
  return trusted;
}

namespace {

// A run of matched files that lie in one folder, read together through it.
struct FolderBatch {
  uint32_t first;  // in `matched`
  uint32_t end;
  uint32_t folder;  // of the paths
};

// The walk reports a folder's files one after another, so each folder's files form runs. A large
// folder is cut into several batches, so the threads share it.
std::vector<FolderBatch> BatchByFolder(const PathList& paths, const MatchedFiles& matched) {
  constexpr uint32_t kMaxBatch = 64;
  std::vector<FolderBatch> batches;
  for (uint32_t i = 0; i < matched.size(); ++i) {
    const uint32_t here = paths.FolderOf(matched[i]);
    if (batches.empty() || here != batches.back().folder || i - batches.back().first >= kMaxBatch) {
      batches.push_back({i, i, here});
    }
    batches.back().end = i + 1;
  }
  return batches;
}

}  // namespace

// The batches are handed over in the walk's order, so what follows runs in that order whatever
// the number of threads; the calling thread takes them and reports progress meanwhile.
bool FingerprintInOrder(const CheckRoot& root, const PathList& paths, const MatchedFiles& matched,
                        bool include_null, unsigned threads, const StopToken& stop,
                        ProgressSink& progress, int64_t& bytes_read, bool background,
                        const std::vector<bool>* trusted,
                        const std::function<bool(PrintBatch&)>& take) {
  const std::vector<FolderBatch> batches = BatchByFolder(paths, matched);
  // A worker fills a batch's slot, then marks it ready; the calling thread takes the ready ones
  // in order and empties them.
  struct Slot {
    PrintBatch batch;
    std::atomic<bool> ready{false};
  };
  std::vector<Slot> slots(batches.size());
  std::atomic<size_t> next{0};
  std::atomic<size_t> wanted{0};  // the slot the calling thread waits for
  std::atomic<size_t> done{0};
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> abandoned{false};
  std::mutex mutex;
  std::condition_variable wake;

  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, batches.size())));
  std::vector<std::thread> workers;
  unsigned running = threads;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // The workers end with the stage, so their CPU priority need not come back.
      if (background) LowerThreadPriority(true);
      FingerprintSink sink(bytes);
      std::vector<std::string_view> names;
      std::vector<uint32_t> ids;
      const std::span<uint8_t> buffer = ThreadReadBuffer();
      for (;;) {
        const size_t b = next.fetch_add(1, std::memory_order_relaxed);
        if (b >= batches.size() || stop.Requested() || abandoned.load(std::memory_order_relaxed)) {
          break;
        }
        const FolderBatch& run = batches[b];
        PrintBatch& batch = slots[b].batch;
        batch.first = run.first;
        batch.prints.resize(run.end - run.first);
        if (trusted) batch.identities.resize(run.end - run.first);
        names.clear();
        ids.clear();
        const std::string_view folder = root.FolderOf(paths, run.folder);
        for (uint32_t i = run.first; i < run.end; ++i) {
          if (trusted && (*trusted)[i]) {
            batch.prints[i - run.first].outcome = ReadOutcome::Trusted;
            continue;
          }
          names.push_back(paths.Name(run.folder, matched[i]));
          ids.push_back(i - run.first);
        }
        if (!names.empty()) {
          sink.Start(ids, batch);
          root.folder().ReadWholeFiles(folder, names, !include_null, buffer, &stop, sink);
          sink.Flush();
        }
        done.fetch_add(run.end - run.first, std::memory_order_relaxed);
        // Both in one total order with the calling thread's store of `wanted` and its look at
        // `ready`, so one of the two always sees the other and no wake-up is lost.
        slots[b].ready.store(true);
        if (b == wanted.load()) {
          std::lock_guard<std::mutex> lock(mutex);
          wake.notify_all();
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (--running == 0) wake.notify_all();
    });
  }

  size_t taken = 0;
  const auto take_ready = [&] {
    while (taken < slots.size() && !abandoned.load(std::memory_order_relaxed) &&
           slots[taken].ready.load(std::memory_order_acquire)) {
      if (!take(slots[taken].batch)) abandoned.store(true, std::memory_order_relaxed);
      slots[taken].batch = PrintBatch();
      ++taken;
      wanted.store(taken);
    }
  };
  const auto report = [&] {
    const size_t d = done.load(std::memory_order_relaxed);
    progress.SetValue(static_cast<int64_t>(d));
    if (d < matched.size()) progress.SetFile(paths.Path(matched[d]));
    progress.SetDone(static_cast<int64_t>(d), bytes.load(std::memory_order_relaxed));
  };
  {
    using Clock = std::chrono::steady_clock;
    constexpr auto kReportEvery = std::chrono::milliseconds(100);
    auto report_at = Clock::now() + kReportEvery;
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      wake.wait_until(lock, report_at, [&] {
        const size_t w = wanted.load();
        return running == 0 || (w < slots.size() && slots[w].ready.load());
      });
      lock.unlock();
      take_ready();
      if (Clock::now() >= report_at) {
        report();
        report_at = Clock::now() + kReportEvery;
      }
      lock.lock();
    }
  }
  for (auto& w : workers) w.join();
  take_ready();
  progress.SetValue(static_cast<int64_t>(done.load()));
  progress.SetDone(static_cast<int64_t>(done.load()), bytes.load());
  bytes_read = bytes.load();
  return !stop.Requested() && !abandoned.load() && taken == slots.size();
}

std::optional<Fingerprints> FingerprintFiles(const CheckRoot& root, const PathList& paths,
                                             const MatchedFiles& matched, bool include_null,
                                             unsigned threads, const StopToken& stop,
                                             ProgressSink& progress, int64_t& bytes_read,
                                             bool background, const std::vector<bool>* trusted) {
  Fingerprints out;
  out.prints.resize(matched.size());
  if (trusted) out.identities.resize(matched.size());
  const auto take = [&](PrintBatch& batch) {
    std::copy(batch.prints.begin(), batch.prints.end(), out.prints.begin() + batch.first);
    // Identities come only with `trusted`; without them there is no place to put them.
    if (!batch.identities.empty()) {
      std::copy(batch.identities.begin(), batch.identities.end(),
                out.identities.begin() + batch.first);
    }
    for (auto& [at, reason] : batch.reasons) out.reasons.emplace(at, std::move(reason));
    return true;
  };
  const bool read = FingerprintInOrder(root, paths, matched, include_null, threads, stop, progress,
                                       bytes_read, background, trusted, take);
  if (!read) return std::nullopt;
  return out;
}

namespace {

constexpr char kChangedWhileRead[] = "the file changed while it was being read";

}  // namespace

int64_t QuickCutoff(bool quick, int64_t start_ns) {
  return quick ? std::max<int64_t>(1, start_ns - kNsPerSecond) : 0;
}

FileClass* TakeFingerprint(FileCollection& working, FileClass* w, bool in_baseline,
                           std::string_view path, const Fingerprint& fp, CrcStamp crc,
                           int64_t quick_cutoff, const FileIdentity* identity) {
  if (!w) {
    w = working.Add(path, fp.size, std::move(crc), ModifiedText(fp.mtime_ns), false);
    w->IsNew = true;
  } else if (!in_baseline) {
    // Seen before as new: it still is, with what it holds now.
    w->FileSize = fp.size;
    w->CRC = std::move(crc);
    w->FileModified = ModifiedText(fp.mtime_ns);
    w->IsNew = true;
  } else {
    if (w->FileSize != fp.size || w->CRC != crc) {
      w->CopyToOld();
      w->CRC = std::move(crc);
      w->FileSize = fp.size;
      // The spelling found on disk; given only when it differs, as a given name is a copy.
      if (w->FileName != path) w->FileName = path;
      w->FileModified = ModifiedText(fp.mtime_ns);
    }
    w->IsNew = false;
  }
  w->DoExist = true;
  w->IsDirty = true;
  // The fingerprint may be trusted later only when any write after this read moves the time.
  w->HasQuick = quick_cutoff > 0 && fp.mtime_ns < quick_cutoff && identity;
  if (w->HasQuick) w->SetQuick({fp.mtime_ns, identity->device, identity->inode});
  return w;
}

void KeepLastState(FileClass& w) {
  w.DoExist = true;
  w.IsDirty = true;
  w.HasQuick = false;
}

namespace {

// Each record of the baseline as a check starts from it: the fingerprint, nothing found or
// examined yet. A quick re-check keeps the data for the files it trusts; what it reads gets them
// anew.
void PrepareForCheck(FileCollection& working, bool quick) {
  for (FileClass& w : working) {
    w.IsDirty = false;
    w.Tag = FileStatus::None;
    w.IsNew = false;
    w.DoExist = false;
    w.ClearOldFile();
    if (!quick) {
      w.HasQuick = false;
      w.SetQuick({});
    }
  }
}

}  // namespace

BaselineComparer::BaselineComparer(FileCollection working, const WalkOutcome& walk,
                                   const MatchedFiles& matched, bool check_double,
                                   int64_t quick_before_ns)
    : walk_(walk),
      matched_(matched),
      check_double_(check_double),
      quick_before_ns_(quick_before_ns),
      out_{std::move(working), {}, {}, {}} {
  // Room for every file found, which is room for the records already there unless files were
  // added: no headroom on top, since at a million records it would double the index.
  out_.working.Reserve(std::max(out_.working.Count(), matched.size()));
  // Every file noted at most once: room for all at once, rather than a doubling that briefly
  // holds the list one and a half times.
  if (check_double) out_.candidates.Reserve(matched.size());
  for (const FolderFailure& folder : walk.unread)
    out_.errors.push_back({folder.folder, folder.reason});
}

BaselineComparer::BaselineComparer(const FileCollection& baseline, CheckScope& scope,
                                   const WalkOutcome& walk, const MatchedFiles& matched,
                                   bool check_double, int64_t quick_before_ns)
    : BaselineComparer(
          [&] {
            // The copies point at the baseline's names, which the baseline keeps anyway.
            FileCollection working =
                baseline.CopyIf([&](const FileClass& b) { return scope.Examines(b.FileName); });
            PrepareForCheck(working, quick_before_ns > 0);
            return working;
          }(),
          walk, matched, check_double, quick_before_ns) {}

BaselineComparer::BaselineComparer(FileCollection&& baseline, CheckScope& scope,
                                   const WalkOutcome& walk, const MatchedFiles& matched,
                                   bool check_double, int64_t quick_before_ns)
    : BaselineComparer(
          [&] {
            FileCollection working =
                baseline.Extract([&](const FileClass& b) { return scope.Examines(b.FileName); });
            PrepareForCheck(working, quick_before_ns > 0);
            return working;
          }(),
          walk, matched, check_double, quick_before_ns) {}

bool BaselineComparer::Take(const PrintBatch& batch, const StopToken& stop) {
  const PathList& paths = walk_.paths;
  FileCollection& working = out_.working;
  std::string& path = path_;
  for (size_t k = 0; k < batch.prints.size(); ++k) {
    if (stop.Requested()) return false;
    const size_t i = batch.first + k;
    paths.Path(matched_[i], path);
    const Fingerprint& fp = batch.prints[k];
    if (fp.outcome == ReadOutcome::Vanished) continue;
    if (fp.outcome == ReadOutcome::Stopped) return false;
    if (fp.outcome == ReadOutcome::SkippedEmpty) {
      working.Remove(path);  // there, but no longer examined
      continue;
    }
    FileClass* w = working.Item(path);
    if (fp.outcome == ReadOutcome::Trusted) {
      if (w) {  // TrustUnchanged trusts baseline records only; the check keeps this one as it is
        if (check_double_) {
          if (auto value = w->CRC.number()) {
            out_.candidates.Note(*value, matched_[i]);
          } else {
            out_.candidates.Note(w->CRC.str(), matched_[i]);
          }
        }
        w->DoExist = true;
        w->IsNew = false;
        w->IsDirty = true;
      }
      continue;
    }
    if (fp.outcome == ReadOutcome::Unstable || fp.outcome == ReadOutcome::Unreadable) {
      std::string reason = kChangedWhileRead;
      if (fp.outcome == ReadOutcome::Unreadable) {
        const auto found =
            std::find_if(batch.reasons.begin(), batch.reasons.end(),
                         [&](const std::pair<uint32_t, std::string>& r) { return r.first == i; });
        reason = found != batch.reasons.end() ? found->second : std::string();
      }
      out_.errors.push_back({path, std::move(reason)});
      if (w) KeepLastState(*w);
      continue;
    }
    // An empty file's text "0" is the text of the value 0.
    const uint32_t crc_value = fp.has_crc ? fp.crc : 0;
    if (check_double_) out_.candidates.Note(crc_value, matched_[i]);
    // The working list starts as the baseline: a record here is the baseline's.
    TakeFingerprint(working, w, true, path, fp, CrcStamp::OfNumber(crc_value), quick_before_ns_,
                    k < batch.identities.size() ? &batch.identities[k] : nullptr);
  }
  for (const auto& [k, stamp] : batch.recent) {
    if (batch.prints[k].outcome != ReadOutcome::Ok) continue;
    out_.recent.insert_or_assign(std::string(paths.Path(matched_[batch.first + k], path)), stamp);
  }
  return true;
}

std::optional<Comparison> BaselineComparer::Finish(const StopToken& stop) {
  FileCollection& working = out_.working;
  if (!walk_.unread.empty()) {
    // Nothing below an unread folder was seen: what the baseline lists there is not missing.
    const PathKeyPolicy& policy = working.policy();
    std::unordered_set<std::string_view, PathKeyHash, PathKeyEqual> unread(
        walk_.unread.size() * 2, PathKeyHash{policy}, PathKeyEqual{policy});
    for (const FolderFailure& folder : walk_.unread) unread.insert(folder.folder);
    constexpr char kSep = Separator(NativePathStyle());
    for (FileClass& w : working) {
      if (w.DoExist) continue;
      std::string_view folder = w.FileName;
      for (size_t sep = folder.rfind(kSep); sep != std::string_view::npos && sep > 0;
           sep = folder.rfind(kSep)) {
        folder = folder.substr(0, sep);
        if (unread.count(folder)) {
          KeepLastState(w);
          break;
        }
      }
    }
  }
  if (stop.Requested()) return std::nullopt;
  return std::move(out_);
}

void DuplicateCandidates::Note(std::string_view crc, uint32_t path_index) {
  if (auto value = CrcNumberOf(crc)) {
    Note(*value, path_index);
    return;
  }
  auto found = odd_index_.find(crc);
  if (found == odd_index_.end()) {
    odd_texts_.emplace_back(crc);
    found = odd_index_.emplace(std::string(crc), static_cast<uint32_t>(odd_texts_.size())).first;
  }
  odd_notes_.emplace_back(static_cast<uint32_t>(crcs_.size()), found->second);
  crcs_.push_back(0);
  Place(path_index);
}

void DuplicateCandidates::Place(uint32_t path_index) {
  if (in_order_ && (crcs_.size() == 1 || path_index > last_)) {
    const size_t word = path_index / 64;
    if (word >= noted_.size()) noted_.resize(word + 1);
    noted_[word] |= uint64_t{1} << (path_index % 64);
    last_ = path_index;
    return;
  }
  if (in_order_) {        // the bits can no longer tell the order: every note keeps its index
    at_ = PathIndexes();  // of the notes before this one
    at_.reserve(crcs_.capacity());
    ReleaseMemory(noted_);
    in_order_ = false;
  }
  at_.push_back(path_index);
}

std::vector<uint32_t> DuplicateCandidates::PathIndexes() const {
  if (!in_order_) return at_;
  std::vector<uint32_t> out;
  out.reserve(crcs_.size());
  for (size_t word = 0; word < noted_.size(); ++word) {
    for (uint64_t bits = noted_[word]; bits != 0; bits &= bits - 1) {
      out.push_back(static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits))));
    }
  }
  return out;
}

SharedCandidates DuplicateCandidates::TakeShared(const PathList& paths) {
  SharedCandidates out;
  // The numbers more than one note holds, found on a sorted copy: the notes keep their order, which
  // is what ties each to its path.
  std::vector<uint32_t> shared;
  {
    std::vector<uint32_t> sorted;
    sorted.reserve(crcs_.size() - odd_notes_.size());
    size_t odd = 0;
    for (size_t k = 0; k < crcs_.size(); ++k) {
      if (odd < odd_notes_.size() && odd_notes_[odd].first == k) {
        ++odd;
      } else {
        sorted.push_back(crcs_[k]);
      }
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
      if (sorted[i] == sorted[i - 1] && (shared.empty() || shared.back() != sorted[i])) {
        shared.push_back(sorted[i]);
      }
    }
  }
  std::vector<uint32_t> odd_counts(odd_texts_.size(), 0);
  for (const auto& note : odd_notes_) ++odd_counts[note.second - 1];

  // The notes that share their key, at first with their path index as their place.
  std::vector<SharedCandidates::Entry> kept;
  {
    // The path of each note: the next bit set, or its own index once the notes came out of order.
    size_t word = 0;
    uint64_t bits = noted_.empty() ? 0 : noted_[0];
    const auto path_index = [&](size_t k) -> uint32_t {
      if (!in_order_) return at_[k];
      while (bits == 0) bits = noted_[++word];
      const uint32_t at =
          static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
      bits &= bits - 1;
      return at;
    };
    size_t odd = 0;
    for (size_t k = 0; k < crcs_.size(); ++k) {
      const uint32_t at = path_index(k);
      CandidateKey key{0, crcs_[k]};
      if (odd < odd_notes_.size() && odd_notes_[odd].first == k)
        key = {odd_notes_[odd++].second, 0};
      const bool is_shared = key.odd ? odd_counts[key.odd - 1] > 1
                                     : std::binary_search(shared.begin(), shared.end(), key.crc);
      if (is_shared) kept.push_back({key, at});
    }
  }
  const bool in_order = in_order_;
  out.odd_texts_ = std::move(odd_texts_);
  *this = DuplicateCandidates();
  if (!in_order) {
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.place < b.place; });
  }
  // Each kept file's path, in the walk's order: its place there keeps that order. A folder's
  // names are counted first, so its list is made at its size.
  for (size_t i = 0; i < kept.size();) {
    const uint32_t folder = paths.FolderOf(kept[i].place);
    size_t end = i;
    size_t name_bytes = 0;
    for (; end < kept.size() && paths.FolderOf(kept[end].place) == folder; ++end) {
      name_bytes += paths.Name(folder, kept[end].place).size();
    }
    out.paths_.AddFolder(paths.Folder(folder), end - i, name_bytes);
    for (; i < end; ++i) {
      out.paths_.AddName(paths.Name(folder, kept[i].place));
      kept[i].place = static_cast<uint32_t>(i);
    }
  }
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return a.key == b.key ? a.place < b.place : a.key < b.key;
  });
  out.entries_ = std::move(kept);
  return out;
}

std::string SharedCandidates::KeyText(CandidateKey key) const {
  return key.odd ? odd_texts_[key.odd - 1] : CrcNumberText(key.crc);
}

std::optional<DuplicateOutcome> GroupDuplicates(const CheckRoot& root,
                                                const SharedCandidates& candidates,
                                                const FileCollection& working,
                                                const StopToken& stop, ProgressSink& progress) {
  DuplicateOutcome out;
  if (candidates.empty()) return out;
  // A group is numbers until the groups are in order: its files are places in the candidates'
  // paths, and the texts are made once, for the groups that are kept.
  struct Group {
    uint64_t waste = 0;
    uint32_t first = 0;  // place of the first file, which is the walk's order
    CandidateKey key;
    uint32_t part = 0;   // 1 for the first group of its key
    uint32_t begin = 0;  // its files in `files`
    uint32_t end = 0;
  };
  std::vector<Group> groups;
  std::vector<uint32_t> files;  // the files of every group, group after group
  progress.AddTask("TXT_DUPLICATED_FILES2");
  bool stopped = false;
  ContentComparer compare(root, stop);
  const PathList& paths = candidates.paths();
  candidates.ForEachRun([&](CandidateKey key, const std::vector<uint32_t>& run) {
    if (stopped) return;
    if (stop.Requested()) {
      stopped = true;
      return;
    }
    auto split = SplitByContents(compare, run, paths, working);
    if (!split) {
      stopped = true;
      return;
    }
    uint32_t part = 0;
    for (const SameContents& same : *split) {
      if (same.places.size() < 2) continue;
      Group group;
      group.key = key;
      group.part = ++part;
      const uint64_t size = static_cast<uint64_t>(std::max<int64_t>(same.size, 0));
      if (__builtin_mul_overflow(size, static_cast<uint64_t>(same.places.size() - 1),
                                 &group.waste)) {
        group.waste = UINT64_MAX;
      }
      // The split keeps the run's order, so the first file of a group is its earliest in the walk.
      group.first = same.places.front();
      group.begin = static_cast<uint32_t>(files.size());
      files.insert(files.end(), same.places.begin(), same.places.end());
      group.end = static_cast<uint32_t>(files.size());
      groups.push_back(group);
    }
  });
  if (stopped) return std::nullopt;
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    if (a.waste != b.waste) return a.waste > b.waste;
    return a.first < b.first;
  });
  for (const Group& group : groups) {
    std::string key = candidates.KeyText(group.key);
    if (group.part > 1) key += "-" + std::to_string(group.part);
    FileHolder* holder = out.groups.Add(std::move(key), paths.Path(files[group.begin]));
    if (!holder) continue;
    holder->SubFiles().Reserve(group.end - group.begin - 1);
    for (uint32_t k = group.begin + 1; k < group.end; ++k) {
      holder->SubFiles().Add(paths.Path(files[k]));
    }
    out.files += static_cast<int64_t>(group.end - group.begin);
  }
  return out;
}

CheckResult CheckSync(ProjectState& state, const CheckSettings& settings,
                      const CheckEnvironment& env) {
  FileSystem& fs = env.fs;
  const StopToken& stop = env.stop;
  ProgressSink& progress = env.progress ? *env.progress : NullProgress();
  NullDocumentOpener no_opener;
  DocumentOpener& opener = env.opener ? *env.opener : no_opener;
  const ProjectDefinition& record = state.record;

  CheckResult result;
  // Every stage ends here on a stop: the project and the disk stay exactly as they were.
  auto stopped = [&]() -> CheckResult {
    progress.AddTask("TXT_RESET_FILELIST");
    result.stopped = true;
    return std::move(result);
  };
  if (stop.Requested()) return stopped();
  progress.AddTask("TXT_FILE_SEARCHING");
  const int64_t start_ns = NowNs();
  const std::string start_time = ModifiedText(start_ns);
  const bool quick = settings.quick || record.QuickCheck;

  // Everything the check lists and reads lies below this one open folder.
  FsError open_error;
  std::unique_ptr<FolderHandle> folder = fs.OpenFolderRoot(record.Path, &open_error);
  if (!folder) {
    result.problem = Problem{"TXT_FOLDER_NOT_READ", record.Path, "open", open_error.reason};
    return result;
  }
  const CheckRoot root(*folder);
  // The walk and the duplicate comparison run on this thread, which its owner may use again: its
  // I/O priority comes back at the end, and its CPU priority is left alone.
  struct IoPriorityScope {
    std::optional<int> previous;
    ~IoPriorityScope() { RestoreIoPriority(previous); }
  } io_priority{env.background ? LowerThreadPriority(false) : std::nullopt};

  // A re-check knows its byte total from the baseline; only a first check pays for a look at
  // each file's length during the walk, so its progress can tell the bytes too. A quick re-check
  // needs each file's size, time and identity from the walk anyway.
  WalkOutcome walk =
      WalkProjectFolder(fs, root, record, stop, progress, state.BaselineFiles.Count() == 0 || quick,
                        quick, env.threads);
  result.files_found = static_cast<int64_t>(walk.paths.size());
  if (stop.Requested()) return stopped();
  if (!walk.completed) {
    result.problem = std::move(walk.problem);
    return result;
  }

  // Only files of the project's types are read, each once, on every core.
  MatchedFiles matched = MatchFileTypes(walk.paths, record);
  std::vector<bool> trusted;
  int64_t trusted_bytes = 0;
  if (quick) {
    trusted = TrustUnchanged(state.BaselineFiles, walk, matched, settings.include_null);
    for (size_t i = 0; i < matched.size(); ++i) {
      if (!trusted[i]) continue;
      ++result.trusted;
      trusted_bytes += walk.SizeOf(matched[i]);
    }
  }
  progress.AddTask("TXT_FILE_PROSESSING");
  progress.SetMax(static_cast<int64_t>(matched.size()));
  progress.SetValue(0);
  progress.SetTotals(static_cast<int64_t>(matched.size()),
                     ExpectedBytes(walk, matched, state.BaselineFiles) - trusted_bytes);
  // What the listing told of each file has served: only the paths are needed from here on.
  ReleaseMemory(walk.sizes);
  ReleaseMemory(walk.listed);

  CheckScope scope(record, state.BaselineFiles.policy(), &stop);
  const int64_t quick_before = QuickCutoff(quick, start_ns);
  const size_t baseline_count = state.BaselineFiles.Count();
  // The comparison takes each batch of fingerprints as it is read, so they are never all held.
  std::optional<BaselineComparer> comparer;
  if (env.release_baseline) {
    comparer.emplace(std::move(state.BaselineFiles.Edit()), scope, walk, matched,
                     settings.check_double, quick_before);
  } else {
    comparer.emplace(state.BaselineFiles, scope, walk, matched, settings.check_double,
                     quick_before);
  }
  // A scope that met the stop left records out: that list is no result.
  if (stop.Requested()) return stopped();
  const bool read =
      FingerprintInOrder(root, walk.paths, matched, settings.include_null, env.threads, stop,
                         progress, result.bytes_read, env.background, quick ? &trusted : nullptr,
                         [&](const PrintBatch& batch) { return comparer->Take(batch, stop); });
  if (!read) return stopped();
  ReleaseMemory(trusted);
  auto compared = comparer->Finish(stop);
  comparer.reset();
  if (!compared) return stopped();
  matched = {};
  const size_t baseline_taken = baseline_count - state.BaselineFiles.Count();

  // The duplicate candidates keep the paths of the files that share a CRC; the paths found have
  // served then, and the grouping runs without them.
  SharedCandidates shared;
  if (settings.check_double) shared = compared->candidates.TakeShared(walk.paths);
  walk.paths = {};
  DuplicateOutcome duplicates;
  if (settings.check_double) {
    auto grouped = GroupDuplicates(root, shared, compared->working, stop, progress);
    if (!grouped) return stopped();
    duplicates = std::move(*grouped);
  }
  shared = {};

  // The last moment a stop is heard: from here on the new result replaces the old one, and the
  // report describes a completed check.
  if (stop.Requested()) return stopped();
  state.WorkingFiles = std::move(compared->working);
  state.WorkingFromCheck = true;
  state.CheckStartedNs = start_ns;
  state.RecentlyRead = compared->recent.empty()
                           ? nullptr
                           : std::make_shared<const RecentReads>(std::move(compared->recent));
  state.CheckHadErrors = !compared->errors.empty();
  state.BaselineFilesTaken = baseline_taken;
  state.DuplicateGroups = std::move(duplicates.groups);
  state.record.LastRefresh = RefreshStamp();
  state.record.Checked = true;
  state.record.Modified = true;
  result.errors = std::move(compared->errors);
  result.log.ProjectID = 0;
  result.rows =
      state.ClassifyFiles(settings.exclude, settings.report.logging ? &result.log : nullptr);
  state.counts.Duplicates = duplicates.files;
  result.log.StartRunning = start_time;
  result.completed = true;
  RunLogOutcome report = FinishRunLog(result.log, true, settings.report, fs, opener);
  if (report.written) result.report_path = *report.written;
  result.report_problem = std::move(report.problem);
  return result;
}

}  // namespace bw

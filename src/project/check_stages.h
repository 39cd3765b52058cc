// The stages of a check, each readable and testable alone: the walk lists, the fingerprinting
// reads, the comparison matches against the baseline, the grouping compares contents. Each stage
// polls the run's stop request and returns nothing usable once it is set; none changes the
// project. CheckSync (check_engine.h) runs them in order and hands the result over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/problem.h"
#include "platform/progress_sink.h"
#include "platform/stop_token.h"
#include "project/check_engine.h"
#include "project/crc_stamp.h"
#include "project/dublicate_class.h"
#include "project/exclude_patterns.h"
#include "project/file_collection.h"
#include "project/folder_recursion.h"
#include "project/hash_table.h"
#include "project/project_definition.h"
#include "project/text_arena.h"

namespace bw {

// The found paths, in the walk's order, without an allocation each: every folder's path text
// once, and per folder its files' names back to back. A folder's names are the walk's own list of
// them, taken over as they are rather than copied, so the paths never exist twice.
class PathList {
 public:
  // Starts a folder: `folder` is its full path with a trailing separator. The names added next
  // are its files; `files` and `name_bytes`, when known, make room for them at once.
  void AddFolder(std::string_view folder, size_t files = 0, size_t name_bytes = 0);
  // A folder with its files' names as listed: `names` back to back, the k-th ending at ends[k].
  // Both are taken over.
  void AddFolder(std::string_view folder, std::string&& names, std::vector<uint32_t>&& ends);
  // A file of the folder added last.
  void AddName(std::string_view name) {
    Piece& piece = pieces_.back();
    piece.names.append(name);
    piece.ends.push_back(static_cast<uint32_t>(piece.names.size()));
    ++size_;
  }
  // A file by its full path: its folder is the text up to its last separator, shared with the
  // file added before when that lies in the same folder.
  void Add(std::string_view path);
  void ReserveFolders(size_t folders) {
    pieces_.reserve(folders);
    folder_ends_.reserve(folders);
    folder_firsts_.reserve(folders);
  }

  size_t size() const { return size_; }
  std::string_view Name(size_t i) const { return Name(FolderOf(i), i); }
  // The same for a caller that knows the file's folder (FolderOf).
  std::string_view Name(uint32_t folder, size_t i) const {
    const Piece& piece = pieces_[folder];
    const size_t k = i - folder_firsts_[folder];
    const uint32_t start = k == 0 ? 0 : piece.ends[k - 1];
    return std::string_view(piece.names).substr(start, piece.ends[k] - start);
  }
  // Which folder the file lies in: files of one folder listed together share it. The last
  // folder whose files begin at or before it (a folder without files begins where the next does).
  uint32_t FolderOf(size_t i) const {
    const auto after = std::upper_bound(folder_firsts_.begin(), folder_firsts_.end(), i);
    return static_cast<uint32_t>(after - folder_firsts_.begin()) - 1;
  }
  // A folder's full path with its trailing separator.
  std::string_view Folder(uint32_t folder) const {
    const uint32_t start = folder == 0 ? 0 : folder_ends_[folder - 1];
    return std::string_view(folder_texts_).substr(start, folder_ends_[folder] - start);
  }
  // The full path of a file, made in `buffer`: valid until the buffer changes.
  std::string_view Path(size_t i, std::string& buffer) const {
    buffer.assign(Folder(FolderOf(i)));
    buffer.append(Name(i));
    return buffer;
  }
  std::string Path(size_t i) const {
    std::string path;
    Path(i, path);
    return path;
  }

 private:
  // One folder's files: their names back to back, and where each ends (it starts where the one
  // before ends). A file's folder follows from where each folder's files begin, as a folder's
  // files lie together.
  struct Piece {
    std::string names;
    std::vector<uint32_t> ends;
  };
  std::vector<Piece> pieces_;
  size_t size_ = 0;
  std::string folder_texts_;
  std::vector<uint32_t> folder_ends_;
  std::vector<uint32_t> folder_firsts_;  // the index of each folder's first file
};

// The watched folder, opened once for the whole check. The walk lists, the fingerprinting reads
// and the duplicate comparison compares every file through it, by the path below it, so a
// sub-folder swapped for a link on the way makes those files errors and is never read through.
// Records keep the full paths the walk reported (WalkPrefix of the folder, then the path below).
class CheckRoot {
 public:
  explicit CheckRoot(FolderHandle& folder);
  FolderHandle& folder() const { return folder_; }
  // The path below the folder of a path the walk reported.
  std::string_view RelativeOf(std::string_view walked) const { return walked.substr(prefix_size_); }
  // The path below the folder of a folder of the walk's paths, without a trailing separator (""
  // for the folder itself).
  std::string_view FolderOf(const PathList& paths, uint32_t folder) const {
    std::string_view text = paths.Folder(folder);
    text = text.substr(std::min(prefix_size_, text.size()));
    if (!text.empty()) text.remove_suffix(1);
    return text;
  }

 private:
  FolderHandle& folder_;
  size_t prefix_size_;
};

// Stage 1: every regular, non-hidden file under the project's folder that its exclude patterns
// leave in.
struct WalkOutcome {
  PathList paths;
  // With `list_sizes` and without `with_status`: each path's length as listed (-1 when the host
  // could not tell). Empty otherwise: see SizeOf.
  std::vector<int64_t> sizes;
  // With `with_status`: everything the listing told of each path, for a quick re-check.
  std::vector<ListedFile> listed;
  // A path's length as listed; -1 when the walk did not look or the host could not tell.
  int64_t SizeOf(size_t i) const {
    if (i < listed.size()) return listed[i].size;
    return i < sizes.size() ? sizes[i] : -1;
  }
  // The folder itself was listed and no stop came; sub-folders may still be in `unread`.
  bool completed = false;
  std::optional<Problem> problem;  // the watched folder could not be read ("TXT_FOLDER_NOT_READ")
  // Sub-folders that could not be listed or entered, with the system's reason: nothing below them
  // was seen, so the files the baseline lists there keep their last state.
  std::vector<FolderFailure> unread;
};
// With `list_sizes` the walk also takes each file's length (one more look per file); without it
// every size is -1. The folders are listed on `threads` workers (0: one per core); the order is
// FolderRecursion's whatever their number.
WalkOutcome WalkProjectFolder(FileSystem& fs, const CheckRoot& root,
                              const ProjectDefinition& record, const StopToken& stop,
                              ProgressSink& progress, bool list_sizes = false,
                              bool with_status = false, unsigned threads = 0);

// The found files a check reads, by their index in the walk's paths, in the walk's order. When
// every file found is read (all files are watched, or each is of a watched type) no list is kept:
// the i-th is the i-th path, which saves four bytes a file.
class MatchedFiles {
 public:
  MatchedFiles() = default;
  explicit MatchedFiles(std::vector<uint32_t> list)
      : list_(std::move(list)), count_(list_.size()) {}
  static MatchedFiles All(size_t count) {
    MatchedFiles all;
    all.all_ = true;
    all.count_ = count;
    return all;
  }
  uint32_t operator[](size_t i) const { return all_ ? static_cast<uint32_t>(i) : list_[i]; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  uint32_t front() const { return (*this)[0]; }

 private:
  std::vector<uint32_t> list_;
  size_t count_ = 0;
  bool all_ = false;
};

// What the fingerprint stage expects to read, for the progress shown: each matched file's length
// as listed, or else as the baseline holds it (a file known to neither counts 0).
int64_t ExpectedBytes(const WalkOutcome& walk, const MatchedFiles& matched,
                      const FileCollection& baseline);

// The file types of a project as the check matches them: entries as their CaseKey, compared
// exactly with the extension's (letter case set aside in any script), so "gif" matches a.GIF and
// "é" a.É, but ".gif" or "*.gif" match nothing.
class TypeMatcher {
 public:
  explicit TypeMatcher(const ProjectDefinition& record);
  bool Matches(std::string_view path);

 private:
  bool all_;
  HashTable table_;
};

// What the project's current selection examines below its watched folder: what the walk reports
// (files in sub-folders only when they are included, nothing hidden at any level, nothing its
// exclude patterns cover) of the watched types. A baseline record the selection leaves out is no
// longer looked at, which says nothing about the file: it leaves the result rather than being
// reported deleted.
class CheckScope {
 public:
  // With `stop`, the scope looks at it every so many paths, and once it came examines nothing
  // more: a list of a million records goes by at once, and the run that asked ends on the stop.
  CheckScope(const ProjectDefinition& record, PathKeyPolicy policy,
             const StopToken* stop = nullptr);
  // False for a path below the watched folder that the selection leaves out. A path elsewhere (the
  // watched folder was changed) is not the selection's to judge: true.
  bool Examines(std::string_view path);

 private:
  static constexpr size_t kPathsBetweenStopLooks = 256;
  std::string prefix_;  // WalkPrefix of the watched folder
  PathKeyPolicy policy_;
  bool subfolders_;
  TypeMatcher types_;
  ExcludeMatcher exclude_;
  const StopToken* stop_;
  size_t looked_at_ = 0;
  bool stopped_ = false;
};

// The indexes of the paths whose type the project watches, in the walk's order.
MatchedFiles MatchFileTypes(const PathList& paths, const ProjectDefinition& record);

// Stage 1b, for a quick re-check only: which matched files keep their baseline fingerprint
// without being read (indexed like `matched`). A file is trusted when its baseline record holds
// quick re-check data (taken when its time was already old enough that a later write moves it)
// and the walk listed it with the same size, last-write time and identity; anything else, a
// file replaced by another of the same size and time included, is read.
std::vector<bool> TrustUnchanged(const FileCollection& baseline, const WalkOutcome& walk,
                                 const MatchedFiles& matched, bool include_null);

// How reading one file ended. Vanished only when the system said it does not exist; every other
// failure is Unreadable and keeps the file's last state. Trusted: not read, by TrustUnchanged.
enum class ReadOutcome : uint8_t {
  Ok,
  Vanished,
  SkippedEmpty,
  Unreadable,
  Unstable,
  Stopped,
  Trusted
};

// Kept for every matched file until the comparison, so it stays small: the CRC as a number and
// the failure as an outcome (its reason is kept apart, see Fingerprints).
struct Fingerprint {
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint32_t crc = 0;
  ReadOutcome outcome = ReadOutcome::Vanished;
  bool has_crc = false;  // false: an empty file, whose CRC text is "0"
  std::string CrcText() const;
};

// Which file of the host was read, for a quick re-check's record.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};

// The time before which a quick run that started at `start_ns` may trust a fingerprint it takes:
// a time within a second of the start may still be that of a write after the read. 0 (never)
// unless `quick`.
int64_t QuickCutoff(bool quick, int64_t start_ns);

// The rule by which a file a check read updates the working list: the full check, the partial
// check of a watch step and the quick re-check all go through it. `w` is the file's record
// holding what the baseline holds for it, or a record the baseline lacks (`in_baseline` false)
// from an earlier look, or null (a record is made). A fingerprint other than the baseline's makes
// the file changed, keeping the baseline's as the previous one; a file the baseline lacks is new.
// The record keeps quick re-check data (`identity`) only when the run is quick and the file's time
// lies before `quick_cutoff`, so any later write moves it. Returns the record.
FileClass* TakeFingerprint(FileCollection& working, FileClass* w, bool in_baseline,
                           std::string_view path, const Fingerprint& fp, CrcStamp crc,
                           int64_t quick_cutoff, const FileIdentity* identity);

// A record the check saw but could not fingerprint keeps the state it had: it exists, it was
// looked at (so a save does not look again by path), and nothing about it changed. Its quick
// re-check data goes: whatever it is now is read next time.
void KeepLastState(FileClass& w);

struct Fingerprints {
  std::vector<Fingerprint> prints;  // indexed like `matched`
  // Indexed like `matched` for a quick re-check (FingerprintFiles was given `trusted`); empty
  // otherwise, as only a quick re-check keeps them.
  std::vector<FileIdentity> identities;
  // The system's reason for each Unreadable print, by its index. Failures are few, so their texts
  // live here rather than in every print.
  std::map<uint32_t, std::string> reasons;
};

// One run of fingerprints as the fingerprinting hands them over: those of `matched[first]` and
// the files after it, in order, with their identities (a quick re-check only) and the system's
// reason for each Unreadable one, by its index in `matched`.
struct PrintBatch {
  uint32_t first = 0;
  std::vector<Fingerprint> prints;
  std::vector<FileIdentity> identities;
  std::vector<std::pair<uint32_t, std::string>> reasons;
  // The files read within a second of their last status change, by place in `prints`, with the
  // times seen.
  std::vector<std::pair<uint32_t, ReadStamp>> recent;
};

// Stage 2: the fingerprint of each matched path, read through `root`, on `threads` workers (0: one
// per core), each at the lowest I/O and CPU priority when `background`. The workers take the files
// folder by folder, each folder's through FolderHandle::ReadWholeFiles. A path `trusted` marks is
// not opened (outcome Trusted); with `trusted` (a quick re-check) the identity of each file read
// is kept too. `take` gets the batches on the calling thread in the walk's order, each as soon as
// it and every one before it are read, while the workers read on: the fingerprints of a million
// files are never all held at once. False from `take` ends the stage as a stop does.
// False when stopped.
bool FingerprintInOrder(const CheckRoot& root, const PathList& paths, const MatchedFiles& matched,
                        bool include_null, unsigned threads, const StopToken& stop,
                        ProgressSink& progress, int64_t& bytes_read, bool background,
                        const std::vector<bool>* trusted,
                        const std::function<bool(PrintBatch&)>& take);
// The same, every fingerprint at once, indexed like `matched`. nullopt when stopped.
std::optional<Fingerprints> FingerprintFiles(const CheckRoot& root, const PathList& paths,
                                             const MatchedFiles& matched, bool include_null,
                                             unsigned threads, const StopToken& stop,
                                             ProgressSink& progress, int64_t& bytes_read,
                                             bool background = false,
                                             const std::vector<bool>* trusted = nullptr);

// What a duplicate candidate is grouped by: its CRC text, as the number of a text in the check's
// own form (upper-case hexadecimal without leading zeros) or as the number the candidates gave an
// odd text (a stored file may hold one), so that equal texts and only they share a key.
struct CandidateKey {
  uint32_t odd = 0;  // 0: the text is that of `crc`; else 1 + the index of its text
  uint32_t crc = 0;
  bool operator==(const CandidateKey&) const = default;
  bool operator<(const CandidateKey& other) const {
    return odd != other.odd ? odd < other.odd : crc < other.crc;
  }
};

// The candidates that share their key with at least one other, each with its path: all the
// grouping needs, so the walk's paths can go before it. A file's place in `paths()` keeps the
// walk's order.
class SharedCandidates {
 public:
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  const PathList& paths() const { return paths_; }
  std::string KeyText(CandidateKey key) const;

  // `emit(key, places)` once per set of files sharing a key: the sets in the order of the key,
  // the places (in `paths()`) of each in the walk's order.
  template <typename Emit>
  void ForEachRun(Emit&& emit) const;

 private:
  friend class DuplicateCandidates;
  struct Entry {
    CandidateKey key;
    uint32_t place;
  };
  std::vector<Entry> entries_;  // by key, then place
  std::vector<std::string> odd_texts_;
  PathList paths_;
};

// The files a check found with a CRC text, the candidates for duplicates. The comparison notes
// every file it finds, so a note costs four bytes: the CRC as a number, and which path it was
// told by a bit per path while the notes come in the walk's order (as the comparison gives
// them; notes out of order are kept too, with their path index). Texts that are not in the
// check's own form get a number of their own.
class DuplicateCandidates {
 public:
  // The file at `path_index` (of the walk's paths) has the CRC text `crc`.
  void Note(std::string_view crc, uint32_t path_index);
  // The same, for a CRC read by this check (text Fingerprint::CrcText).
  void Note(uint32_t crc, uint32_t path_index) {
    crcs_.push_back(crc);
    Place(path_index);
  }
  bool empty() const { return crcs_.empty(); }
  void Reserve(size_t files) { crcs_.reserve(files); }

  // The candidates that share a key with another one, with their paths copied from `paths`;
  // this list is left empty and gives its room back.
  SharedCandidates TakeShared(const PathList& paths);

 private:
  void Place(uint32_t path_index);
  // The path index of every note, in the order of the notes.
  std::vector<uint32_t> PathIndexes() const;

  std::vector<uint32_t> crcs_;  // the CRC, or for an odd text its number (see odd_notes_)
  // While the notes come in the walk's order: bit i set when path i was noted.
  std::vector<uint64_t> noted_;
  uint32_t last_ = 0;  // the path index noted last
  // Once a note came out of order: the path index of every note, in the order of the notes.
  std::vector<uint32_t> at_;
  bool in_order_ = true;
  // The notes of odd texts: (the note's position, 1 + the index of its text), by position.
  std::vector<std::pair<uint32_t, uint32_t>> odd_notes_;
  std::vector<std::string> odd_texts_;
  std::map<std::string, uint32_t, std::less<>> odd_index_;
};

// Stage 3: a working list made anew from the baseline records `scope` examines, each found file
// matched against it in the walk's order, and the files that share a CRC text (candidates for
// duplicates). A zero-byte file left out by INCNULL leaves the list as well. Unread sub-folders,
// unreadable files and files that changed while read are errors, and the records the baseline has
// for them keep their last state (seen, examined, unchanged); an unreadable file the baseline
// lacks is not added. With `quick_before_ns` (a quick re-check: the check's start less one
// second), a file read whose time lies before it, and a trusted file, keep quick re-check data
// for the next save; every other record has none.
struct Comparison {
  FileCollection working;
  DuplicateCandidates candidates;  // empty unless asked for
  std::vector<CheckError> errors;  // the unread folders first, then the files in the walk's order
  RecentReads recent;              // of the files read, those PrintBatch::recent names
};
// The comparison takes the fingerprints batch by batch, in the walk's order, as the fingerprinting
// hands them over (FingerprintInOrder), and lets each go once matched.
class BaselineComparer {
 public:
  BaselineComparer(const FileCollection& baseline, CheckScope& scope, const WalkOutcome& walk,
                   const MatchedFiles& matched, bool check_double, int64_t quick_before_ns = 0);
  // The same, taking the records it examines out of `baseline` instead of copying them; the
  // records the selection leaves out stay there.
  BaselineComparer(FileCollection&& baseline, CheckScope& scope, const WalkOutcome& walk,
                   const MatchedFiles& matched, bool check_double, int64_t quick_before_ns = 0);

  // The next batch; false when stopped.
  bool Take(const PrintBatch& batch, const StopToken& stop);
  // The result once every batch is taken; nullopt when stopped.
  std::optional<Comparison> Finish(const StopToken& stop);

 private:
  BaselineComparer(FileCollection working, const WalkOutcome& walk, const MatchedFiles& matched,
                   bool check_double, int64_t quick_before_ns);

  const WalkOutcome& walk_;
  const MatchedFiles& matched_;
  bool check_double_;
  int64_t quick_before_ns_;
  Comparison out_;
  std::string path_;  // one buffer for every path, so no file costs an allocation
};

// Stage 4: within each set of files sharing a CRC text, only files of equal size and equal bytes
// (read through `root`) form a group. Groups come largest waste first (a file's size times the
// number of its copies beyond the first), equal waste in the walk's order of their first files.
struct DuplicateOutcome {
  DublicateClass groups;
  int64_t files = 0;  // files that belong to a group
};
std::optional<DuplicateOutcome> GroupDuplicates(const CheckRoot& root,
                                                const SharedCandidates& candidates,
                                                const FileCollection& working,
                                                const StopToken& stop, ProgressSink& progress);

template <typename Emit>
void SharedCandidates::ForEachRun(Emit&& emit) const {
  std::vector<uint32_t> run;
  for (size_t i = 0; i < entries_.size();) {
    size_t end = i + 1;
    while (end < entries_.size() && entries_[end].key == entries_[i].key) ++end;
    run.clear();
    for (size_t k = i; k < end; ++k) run.push_back(entries_[k].place);
    emit(entries_[i].key, run);
    i = end;
  }
}

}  // namespace bw

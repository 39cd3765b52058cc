// One action of a synchronisation plan: the source file, what to do with it, where its target
// copy lives, and what the check saw of the source (so the executor can tell whether it changed).
// A plan may hold a million of them, so an action takes three words: its source is a record, of
// the working list the plan holds a snapshot of, or of the plan's own for a source that list does
// not have; the target folder and the text its target files start with are kept once per folder
// (SyncPlace) and the target path is made when it is read, and what few actions carry (a reason
// not to act, a move's old file) sits apart (SyncExtra). The plan sets what needs its texts
// (SyncCollection::SetSource, SetTarget, SetSkipReason, SetMove).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_style.h"
#include "project/crc_stamp.h"
#include "project/file_class.h"
#include "project/modified_stamp.h"
#include "project/record_name.h"
#include "sync/sync_action.h"

namespace bw {

// Where the actions of one target folder land. Every target file there is `file_start` followed
// by the file-name part of the action's source path: the folder, one separator, and any pair of
// separators made one, as for a whole target path (a file name holds no separator, so making
// pairs one before it is added gives the same text). A place that names one file alone
// (`whole`) is that file's target path.
struct SyncPlace {
  RecordName folder;      // ends with a separator
  RecordName file_start;  // the whole target path when `whole`
  PathStyle style = NativePathStyle();
  bool whole = false;
};

// What few actions carry besides: a reason never to carry the action out, and for a move the
// old source path, its old target copy (a place of its own, `whole`) and the old file's time.
struct SyncExtra {
  RecordName skip_reason;
  RecordName moved_from;
  SyncPlace moved_from_target;
  ModifiedStamp moved_from_modified;  // the old file's time when it was last seen
};

// The size a plan gives a file of the working list: for a deleted file with a previous version,
// the larger of the two, so that a target copy of either is recognised.
int64_t SyncedSize(const FileClass& f);

class SyncClass {
 public:
  SyncClass() = default;
  // An action of no plan, which owns its name.
  explicit SyncClass(std::string_view file_name, SyncAction action = SyncAction::Copy);
  SyncClass(const SyncClass& other);
  SyncClass& operator=(const SyncClass& other);
  ~SyncClass();

  // Full path of the source (for a deleted file: where it was).
  const RecordName& FileName() const;
  SyncAction Action() const { return static_cast<SyncAction>((place_bits_ & kActionMask) + 1); }
  void SetAction(SyncAction action) {
    place_bits_ = (place_bits_ & ~kActionMask) | (static_cast<uintptr_t>(action) - 1);
  }

  // The source as the check recorded it.
  int64_t FileSize() const;
  const CrcStamp& CRC() const;
  const ModifiedStamp& FileModified() const;

  // Set when the plan is built; the executor acts on exactly these. The folder ends with a
  // separator; the file is made when read.
  const RecordName& TargetFolder() const;
  std::string TargetFile() const;

  // Not empty: the action is reported with this reason and never carried out.
  const RecordName& SkipReason() const { return extra_ ? extra_->skip_reason : None(); }

  // Known before the run: the target already holds this file (same size and last-write time),
  // so the action is reported "up-to-date" and nothing is copied.
  bool UpToDate() const { return (place_bits_ & kUpToDateBit) != 0; }
  void SetUpToDate(bool up_to_date) {
    place_bits_ = up_to_date ? place_bits_ | kUpToDateBit : place_bits_ & ~kUpToDateBit;
  }

  // Move: where the file was (its full source path, now deleted) and the target copy that is
  // renamed to TargetFile.
  const RecordName& MovedFrom() const { return extra_ ? extra_->moved_from : None(); }
  std::string MovedFromTarget() const;
  // The deletion of a move's old file, as the move falls back to a copy and a delete: named,
  // placed and timed as the old file was last seen.
  SyncClass MovedAway() const;

  // The file-name part of FileName.
  std::string getFileName(PathStyle style = NativePathStyle()) const;
  // The folder this file's copy belongs in: FileName moved from the source root to the target
  // root, up to and including its last separator (empty when it has none). The roots are taken
  // literally; callers bring them to the same form first.
  std::string getRemotePath(std::string_view source_root, std::string_view target_root,
                            PathStyle style = NativePathStyle()) const;
  // Kept for the collection's interface: stores the name, ignores the second argument, and
  // always returns false. Only for an action of no plan: a plan finds its actions by name.
  bool AddFile(const std::string& name, const std::string& unused);

 private:
  friend class SyncCollection;

  // The action (less one) and the up-to-date mark live in the low bits of the place's address.
  static constexpr uintptr_t kActionMask = 3;
  static constexpr uintptr_t kUpToDateBit = 4;
  static constexpr uintptr_t kFlags = kActionMask | kUpToDateBit;
  static_assert(alignof(SyncPlace) > kFlags, "a place's address leaves the flags' bits free");

  // The source: a record a plan keeps (of its snapshot of the working list, or its own), or one
  // this action owns (an action of no plan), told apart by the low bit of the address.
  static constexpr uintptr_t kOwnSource = 1;
  static_assert(alignof(FileClass) > kOwnSource, "a record's address leaves a bit free");

  static const RecordName& None();
  // The source; null for none.
  const FileClass* source() const {
    return reinterpret_cast<const FileClass*>(source_bits_ & ~kOwnSource);
  }
  bool OwnsSource() const { return (source_bits_ & kOwnSource) != 0; }
  // A record the plan keeps for at least as long as this action.
  void set_source(const FileClass* record) {
    ReleaseSource();
    source_bits_ = reinterpret_cast<uintptr_t>(record);
  }
  // Makes the source one this action owns, holding the name and fingerprint it held; returns it.
  FileClass& OwnSource();
  void ReleaseSource();
  const SyncPlace* place() const {
    return reinterpret_cast<const SyncPlace*>(place_bits_ & ~kFlags);
  }
  void set_place(const SyncPlace* place) {
    place_bits_ = reinterpret_cast<uintptr_t>(place) | (place_bits_ & kFlags);
  }

  uintptr_t source_bits_ = 0;
  uintptr_t place_bits_ = static_cast<uintptr_t>(SyncAction::Copy) - 1;
  const SyncExtra* extra_ = nullptr;
};
static_assert(sizeof(SyncClass) == 3 * sizeof(uintptr_t), "an action stays three words");

}  // namespace bw

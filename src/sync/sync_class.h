// One action of a synchronisation plan: the source file, what to do with it, where its target
// copy lives, and what the check saw of the source (so the executor can tell whether it changed).
// A plan may hold a million of them, so an action takes six words: its name points at the plan's
// texts (or the working list's), the target folder and the text its target files start with are
// kept once per folder (SyncPlace) and the target path is made when it is read, and what few
// actions carry (a reason not to act, a move's old file) sits apart (SyncExtra). The plan sets
// what needs its texts (SyncCollection::SetTarget, SetSkipReason, SetMove).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/path_style.h"
#include "project/crc_stamp.h"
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
// old source path and its old target copy (a place of its own, `whole`).
struct SyncExtra {
  RecordName skip_reason;
  RecordName moved_from;
  SyncPlace moved_from_target;
};

class SyncClass {
 public:
  SyncClass() = default;
  // An action of no plan, which owns its name.
  explicit SyncClass(std::string_view file_name, SyncAction action = SyncAction::Copy)
      : name_(file_name) {
    SetAction(action);
  }

  // Full path of the source (for a deleted file: where it was).
  const RecordName& FileName() const { return name_; }
  SyncAction Action() const { return static_cast<SyncAction>((place_bits_ & kActionMask) + 1); }
  void SetAction(SyncAction action) {
    place_bits_ = (place_bits_ & ~kActionMask) | (static_cast<uintptr_t>(action) - 1);
  }

  // The source as the check recorded it.
  int64_t FileSize() const { return size_; }
  const CrcStamp& CRC() const { return crc_; }
  const ModifiedStamp& FileModified() const { return modified_; }
  void SetSource(int64_t size, CrcStamp crc, ModifiedStamp modified) {
    size_ = size;
    crc_ = std::move(crc);
    modified_ = std::move(modified);
  }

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
  // The deletion of a move's old file, as the move falls back to a copy and a delete: named and
  // placed as the old file, with no time known for it.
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

  static const RecordName& None();
  const SyncPlace* place() const {
    return reinterpret_cast<const SyncPlace*>(place_bits_ & ~kFlags);
  }
  void set_place(const SyncPlace* place) {
    place_bits_ = reinterpret_cast<uintptr_t>(place) | (place_bits_ & kFlags);
  }

  RecordName name_;
  int64_t size_ = 0;
  CrcStamp crc_;
  ModifiedStamp modified_;
  uintptr_t place_bits_ = static_cast<uintptr_t>(SyncAction::Copy) - 1;
  const SyncExtra* extra_ = nullptr;
};

}  // namespace bw

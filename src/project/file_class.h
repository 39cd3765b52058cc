// One file a project knows about: its fingerprint, whether the last check found and examined it,
// its status, and for a changed file the fingerprint it had before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/crc_stamp.h"
#include "project/modified_stamp.h"
#include "project/record_name.h"

namespace bw {

// The status of a file after a classification pass. None: not classified yet.
enum class FileStatus : uint8_t { None, Deleted, Changed, New, Unchanged };

// The stored status codes ("0", "1", "2", "99"; "" for None). The only place they are spelled.
std::string_view StatusCode(FileStatus status);

// What a quick re-check compares a file with: its last-write time to the nanosecond and which file
// of the host it is, as they were when its fingerprint was taken.
struct QuickStamp {
  int64_t mtime_ns = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const QuickStamp&) const = default;
};

class FileClass {
 public:
  bool IsDirty = false;  // the last check examined this file
  FileStatus Tag = FileStatus::None;
  bool IsNew = false;    // not in the baseline when the last check found it
  bool DoExist = false;  // found by the last check (or by the refresh before saving)
  // Quick holds what the fingerprint was taken from, and the time was old enough when it was taken
  // that any later write would have moved it: a quick re-check may trust the CRC without reading.
  bool HasQuick = false;
  ModifiedStamp FileModified;
  CrcStamp CRC;
  int64_t FileSize = 0;
  RecordName FileName;  // full path

  FileClass() = default;
  FileClass(const FileClass& other);
  FileClass& operator=(const FileClass& other);
  FileClass(FileClass&&) noexcept = default;
  FileClass& operator=(FileClass&&) noexcept = default;

  // What the fingerprint was taken from, for a quick re-check; all zero when nothing was kept.
  const QuickStamp& Quick() const;
  void SetQuick(const QuickStamp& quick);

  // The previous fingerprint, created empty on first use.
  FileClass& OldFile();
  // The previous fingerprint without creating it; null when there is none.
  const FileClass* OldFileIfAny() const { return extra_ ? extra_->old.get() : nullptr; }
  void ClearOldFile();
  // Copies CRC, FileModified, FileName, FileSize and DoExist into the previous fingerprint.
  void CopyToOld();
  // Every field and the previous version from `other`, but not the name.
  void AssignAllButName(const FileClass& other);

 private:
  // What most records never need, so it takes one word until it is needed: a project's records
  // are held a million at a time.
  struct Extra {
    QuickStamp quick;
    std::unique_ptr<FileClass> old;
  };
  // Drops the extra part once it holds nothing.
  void TrimExtra();
  // The extra part as a copy of `other`'s.
  void CopyExtra(const FileClass& other);

  std::unique_ptr<Extra> extra_;
};

static_assert(sizeof(FileClass) <= 48, "a record stays six words");

}  // namespace bw

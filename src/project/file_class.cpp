/*
 * Gives file records copies and assignments that duplicate their optional extra part (quick stamp
 * and previous fingerprint) rather than share it, and keeps that part absent while it would hold
 * nothing, so a plain record stays small.
 */
#include "project/file_class.h"

#include <array>

namespace bw {
namespace {

struct StatusCodeEntry {
  FileStatus status;
  std::string_view code;
};

constexpr std::array<StatusCodeEntry, 5> kStatusCodes = {{
    {FileStatus::None, ""},
    {FileStatus::Deleted, "0"},
    {FileStatus::Changed, "1"},
    {FileStatus::New, "2"},
    {FileStatus::Unchanged, "99"},
}};

}  // namespace

// Walks the table in order; a status missing from it gives "", the same as None.
std::string_view StatusCode(FileStatus status) {
  for (const auto& e : kStatusCodes) {
    if (e.status == status) return e.code;
  }
  return "";
}

FileClass::FileClass(const FileClass& other)
    : IsDirty(other.IsDirty),
      Tag(other.Tag),
      IsNew(other.IsNew),
      DoExist(other.DoExist),
      HasQuick(other.HasQuick),
      FileModified(other.FileModified),
      CRC(other.CRC),
      FileSize(other.FileSize),
      FileName(other.FileName) {
  CopyExtra(other);
}

// Copies first and then moves the copy in, so the deep copy of the extra part is complete before
// this record's own part is released.
FileClass& FileClass::operator=(const FileClass& other) {
  if (this != &other) {
    FileClass copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void FileClass::AssignAllButName(const FileClass& other) {
  if (this == &other) return;
  IsDirty = other.IsDirty;
  Tag = other.Tag;
  IsNew = other.IsNew;
  DoExist = other.DoExist;
  HasQuick = other.HasQuick;
  FileModified = other.FileModified;
  CRC = other.CRC;
  FileSize = other.FileSize;
  CopyExtra(other);
}

void FileClass::CopyExtra(const FileClass& other) {
  if (!other.extra_) {
    extra_.reset();
    return;
  }
  auto extra = std::make_unique<Extra>();
  extra->quick = other.extra_->quick;
  // The previous fingerprint goes through the copy constructor, so its own extra part is
  // duplicated as well.
  if (other.extra_->old) extra->old = std::make_unique<FileClass>(*other.extra_->old);
  extra_ = std::move(extra);
}

const QuickStamp& FileClass::Quick() const {
  static constexpr QuickStamp kNone{};
  return extra_ ? extra_->quick : kNone;
}

// An all-zero stamp on a record without an extra part allocates nothing; setting zero on one that
// has it lets TrimExtra drop the part when no previous fingerprint is kept.
void FileClass::SetQuick(const QuickStamp& quick) {
  if (!extra_) {
    if (quick == QuickStamp{}) return;
    extra_ = std::make_unique<Extra>();
  }
  extra_->quick = quick;
  TrimExtra();
}

FileClass& FileClass::OldFile() {
  if (!extra_) extra_ = std::make_unique<Extra>();
  if (!extra_->old) extra_->old = std::make_unique<FileClass>();
  return *extra_->old;
}

void FileClass::ClearOldFile() {
  if (!extra_) return;
  extra_->old.reset();
  TrimExtra();
}

void FileClass::TrimExtra() {
  if (extra_ && !extra_->old && extra_->quick == QuickStamp{}) extra_.reset();
}

void FileClass::CopyToOld() {
  FileClass& old = OldFile();
  old.CRC = CRC;
  old.FileModified = FileModified;
  old.FileName = FileName;
  old.FileSize = FileSize;
  old.DoExist = DoExist;
}

}  // namespace bw

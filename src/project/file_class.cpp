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
      FileName(other.FileName),
      Quick(other.Quick),
      old_(other.old_ ? std::make_unique<FileClass>(*other.old_) : nullptr) {}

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
  Quick = other.Quick;
  old_ = other.old_ ? std::make_unique<FileClass>(*other.old_) : nullptr;
}

FileClass& FileClass::OldFile() {
  if (!old_) old_ = std::make_unique<FileClass>();
  return *old_;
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

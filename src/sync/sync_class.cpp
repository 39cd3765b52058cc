/*
 * Implements the three-word action. The source is reached through a tagged address whose low bit
 * says whether this action owns the record, and the place's address carries the action and the
 * up-to-date mark in its low bits. When the source or place is null, accessors return shared empty
 * statics. OwnSource turns a borrowed or absent source into an owned copy before any field is
 * written.
 */
#include "sync/sync_class.h"

#include <algorithm>
#include <memory>

#include "platform/path_text.h"

namespace bw {

int64_t SyncedSize(const FileClass& f) {
  const FileClass* old = f.OldFileIfAny();
  // Example: a deleted file of 100 bytes whose previous version had 250 gives 250; a file that is
  // not deleted, or has no previous version, gives its own size.
  return f.Tag == FileStatus::Deleted && old ? std::max(f.FileSize, old->FileSize) : f.FileSize;
}

SyncClass::SyncClass(std::string_view file_name, SyncAction action) {
  SetAction(action);
  OwnSource().FileName = RecordName(file_name);
}

SyncClass::SyncClass(const SyncClass& other)
    : source_bits_(other.source_bits_), place_bits_(other.place_bits_), extra_(other.extra_) {
  if (OwnsSource()) {
    // An owned source is cloned, so each action deletes only its own; a borrowed record, the place
    // and the extra stay shared pointers.
    source_bits_ = reinterpret_cast<uintptr_t>(new FileClass(*other.source())) | kOwnSource;
  }
}

SyncClass& SyncClass::operator=(const SyncClass& other) {
  if (this != &other) {
    // Copy and swap: the old owned source ends up in `copy` and is deleted with it, and a failing
    // clone leaves this action unchanged.
    SyncClass copy(other);
    std::swap(source_bits_, copy.source_bits_);
    place_bits_ = other.place_bits_;
    extra_ = other.extra_;
  }
  return *this;
}

SyncClass::~SyncClass() {
  ReleaseSource();
}

void SyncClass::ReleaseSource() {
  if (OwnsSource()) delete source();
  // Cleared in either case, so a later release or the destructor does not delete the record again.
  source_bits_ = 0;
}

FileClass& SyncClass::OwnSource() {
  if (!OwnsSource()) {
    // The fingerprint is read through the accessors, so a deleted file's size becomes the larger
    // synced size, and an absent source yields an empty name and default stamps.
    auto owned = std::make_unique<FileClass>();
    owned->FileName = FileName();
    owned->FileSize = FileSize();
    owned->CRC = CRC();
    owned->FileModified = FileModified();
    source_bits_ = reinterpret_cast<uintptr_t>(owned.release()) | kOwnSource;
  }
  // The record was allocated here as non-const, so casting const away is allowed.
  return const_cast<FileClass&>(*source());
}

const RecordName& SyncClass::None() {
  static const RecordName kNone;
  return kNone;
}

const RecordName& SyncClass::FileName() const {
  const FileClass* f = source();
  return f ? f->FileName : None();
}

int64_t SyncClass::FileSize() const {
  const FileClass* f = source();
  return f ? SyncedSize(*f) : 0;
}

const CrcStamp& SyncClass::CRC() const {
  static const CrcStamp kNoCrc;
  const FileClass* f = source();
  return f ? f->CRC : kNoCrc;
}

const ModifiedStamp& SyncClass::FileModified() const {
  static const ModifiedStamp kNoTime;
  const FileClass* f = source();
  return f ? f->FileModified : kNoTime;
}

const RecordName& SyncClass::TargetFolder() const {
  const SyncPlace* at = place();
  return at ? at->folder : None();
}

std::string SyncClass::TargetFile() const {
  const SyncPlace* at = place();
  if (!at) return {};
  std::string file(at->file_start.view());
  // Example: file_start "/out/" and source "/src/a.txt" give "/out/a.txt"; a whole place is
  // returned as it stands.
  if (!at->whole) file += FileNamePart(FileName(), at->style);
  return file;
}

std::string SyncClass::MovedFromTarget() const {
  return extra_ ? extra_->moved_from_target.file_start.str() : std::string();
}

SyncClass SyncClass::MovedAway() const {
  SyncClass gone;
  gone.SetAction(SyncAction::Delete);
  // Without a move's extra, the result is a bare delete with no source and no place.
  if (!extra_) return gone;
  FileClass& source = gone.OwnSource();
  source.FileName = extra_->moved_from;
  // Size and CRC come from this action, since a move pairs files with the same contents.
  source.FileSize = FileSize();
  source.CRC = CRC();
  source.FileModified = extra_->moved_from_modified;
  // Borrows the place inside this action's SyncExtra, which must outlive the returned action.
  gone.set_place(&extra_->moved_from_target);
  return gone;
}

std::string SyncClass::getFileName(PathStyle style) const {
  return FileNamePart(FileName(), style);
}

std::string SyncClass::getRemotePath(std::string_view source_root, std::string_view target_root,
                                     PathStyle style) const {
  return FolderPart(SwapRoot(FileName(), source_root, target_root, style), style);
}

bool SyncClass::AddFile(const std::string& name, const std::string& /*unused*/) {
  OwnSource().FileName = name;
  return false;
}

}  // namespace bw

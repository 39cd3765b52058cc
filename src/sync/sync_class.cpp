#include "sync/sync_class.h"

#include "platform/path_text.h"

namespace bw {

const RecordName& SyncClass::None() {
  static const RecordName kNone;
  return kNone;
}

const RecordName& SyncClass::TargetFolder() const {
  const SyncPlace* at = place();
  return at ? at->folder : None();
}

std::string SyncClass::TargetFile() const {
  const SyncPlace* at = place();
  if (!at) return {};
  std::string file(at->file_start.view());
  if (!at->whole) file += FileNamePart(name_, at->style);
  return file;
}

std::string SyncClass::MovedFromTarget() const {
  return extra_ ? extra_->moved_from_target.file_start.str() : std::string();
}

SyncClass SyncClass::MovedAway() const {
  SyncClass gone;
  gone.SetAction(SyncAction::Delete);
  if (!extra_) return gone;
  gone.name_ = extra_->moved_from;
  gone.size_ = size_;
  gone.crc_ = crc_;
  gone.set_place(&extra_->moved_from_target);
  return gone;
}

std::string SyncClass::getFileName(PathStyle style) const {
  return FileNamePart(name_, style);
}

std::string SyncClass::getRemotePath(std::string_view source_root, std::string_view target_root,
                                     PathStyle style) const {
  return FolderPart(SwapRoot(name_, source_root, target_root, style), style);
}

bool SyncClass::AddFile(const std::string& name, const std::string& /*unused*/) {
  name_ = name;
  return false;
}

}  // namespace bw

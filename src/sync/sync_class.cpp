#include "sync/sync_class.h"

#include "platform/path_text.h"

namespace bw {

std::string SyncClass::getFileName(PathStyle style) const {
  return FileNamePart(FileName, style);
}

std::string SyncClass::getRemotePath(std::string_view source_root, std::string_view target_root,
                                     PathStyle style) const {
  return FolderPart(SwapRoot(FileName, source_root, target_root, style), style);
}

bool SyncClass::AddFile(const std::string& name, const std::string& /*unused*/) {
  FileName = name;
  return false;
}

}  // namespace bw

#include "platform/make_path.h"

#include "platform/path_style.h"

namespace bw {

bool FolderExists(FileSystem& fs, const std::string& path) {
  if (path.empty()) return false;
  constexpr char sep = Separator(NativePathStyle());
  // With a trailing separator the host resolves a final link, so a link to a folder is reported
  // as the folder it points to.
  const std::string probe = path.back() == sep ? path : path + sep;
  auto st = fs.Stat(probe);
  return st && st->kind == EntryKind::Folder;
}

bool MakePath(FileSystem& fs, const std::string& folder, std::string* why) {
  if (folder.empty()) {
    if (why) *why = "no folder was given";
    return false;
  }
  if (FolderExists(fs, folder)) return true;
  constexpr char sep = Separator(NativePathStyle());
  // Each level ends just before a separator, then the whole path; a leading separator (the root)
  // and doubled separators give empty or already-present levels, which are passed over.
  size_t end = 0;
  while (end < folder.size()) {
    size_t next = folder.find(sep, end + 1);
    if (next == std::string::npos) next = folder.size();
    end = next;
    const std::string level = folder.substr(0, end);
    if (level.empty() || level.back() == sep || FolderExists(fs, level)) continue;
    // Another process may create the level between the check and the attempt; that is success.
    std::string failure;
    if (!fs.CreateFolder(level, &failure) && !FolderExists(fs, level)) {
      // "File exists" would hide that the level is a file, not a folder.
      if (why) *why = level + ": " + (fs.Stat(level) ? "not a folder" : failure);
      return false;
    }
  }
  if (FolderExists(fs, folder)) return true;
  if (why) *why = folder + ": not a folder";
  return false;
}

}  // namespace bw

// Where files deleted from a folder go on a desktop that keeps the freedesktop.org trash: the
// user's home trash when the folder lies on its mount, else a trash at the top of the folder's
// volume, so a deletion is always a rename and never a copy to another disk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace bw {

// The home trash: $XDG_DATA_HOME/Trash, or HOME/.local/share/Trash when $XDG_DATA_HOME is unset
// or not absolute (the XDG rules ignore a relative one); "" when neither is known. Text only.
std::string HomeTrashFolder(const std::string& xdg_data_home, const std::string& home);

// HomeTrashFolder for this process's environment.
std::string CurrentHomeTrashFolder();

// The mount point of the volume holding `real_path` (absolute, without links): the highest folder
// above it, itself included, that lies on the same mount. nullopt when a level cannot be looked at.
std::optional<std::string> VolumeTop(FileSystem& fs, const std::string& real_path,
                                     std::string* why = nullptr);

// The trashes to try at the top of a volume, relative to it, best first, from what stands at
// "$topdir/.Trash" (nullopt when nothing does): ".Trash/UID" only when that is a real folder (not
// a link) with the sticky bit, which keeps users from removing each other's files; then
// ".Trash-UID".
std::vector<std::string> TopdirTrashCandidates(const std::optional<FileStat>& shared, uint32_t uid);

// A trash opened for use: its files/ and info/ folders exist and are open.
struct OpenTrash {
  std::string path;    // the trash folder, holding files/ and info/
  std::string topdir;  // the volume's top for a topdir trash; "" for the home trash
  std::unique_ptr<FolderHandle> files;
  std::unique_ptr<FolderHandle> info;
};

// Finds the trash for files deleted from the folder `real_folder` (absolute, without links),
// creating what is missing of it (owner-only folders); nullopt with the reason when the folder's
// volume offers none this user can use. `home_trash` is CurrentHomeTrashFolder() outside tests.
std::optional<OpenTrash> OpenTrashFor(FileSystem& fs, const std::string& real_folder,
                                      const std::string& home_trash, uint32_t uid,
                                      std::string* why = nullptr);

}  // namespace bw

// Folder checks and creation on disk, level by level, for the report folder and the target folder
// of a synchronisation.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace bw {

// Whether `path` names an existing folder. A symbolic link to a folder counts: the user named that
// folder, and only walks refuse to follow links.
bool FolderExists(FileSystem& fs, const std::string& path);

// Makes sure `folder` exists, creating every missing level from the top down. False when a level
// cannot be created or an existing level is not a folder, with the level and the reason in `why`;
// levels created before the failure stay.
bool MakePath(FileSystem& fs, const std::string& folder, std::string* why = nullptr);

}  // namespace bw

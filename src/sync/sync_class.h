// One action of a synchronisation plan: the source file, what to do with it, where its target
// copy lives, and what the check saw of the source (so the executor can tell whether it changed).
// A plan may hold a million of them, so the texts are names and stamps of one word each: inside
// a plan they point at the plan's own texts (SyncTexts), and a copy or a text given later owns
// its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_style.h"
#include "project/crc_stamp.h"
#include "project/modified_stamp.h"
#include "project/record_name.h"
#include "sync/sync_action.h"

namespace bw {

class SyncClass {
 public:
  RecordName FileName;  // full path of the source (for a deleted file: where it was)
  SyncAction Action = SyncAction::Copy;

  // The source as the check recorded it.
  int64_t FileSize = 0;
  CrcStamp CRC;
  ModifiedStamp FileModified;

  // Set when the plan is built; the executor acts on exactly these.
  RecordName TargetFolder;  // ends with a separator
  RecordName TargetFile;
  // Not empty: the action is reported with this reason and never carried out.
  RecordName SkipReason;
  // Known before the run: the target already holds this file (same size and last-write time),
  // so the action is reported "up-to-date" and nothing is copied.
  bool UpToDate = false;

  // Move: where the file was (its full source path, now deleted) and the target copy that is
  // renamed to TargetFile.
  RecordName MovedFrom;
  RecordName MovedFromTarget;

  // The file-name part of FileName.
  std::string getFileName(PathStyle style = NativePathStyle()) const;
  // The folder this file's copy belongs in: FileName moved from the source root to the target
  // root, up to and including its last separator (empty when it has none). The roots are taken
  // literally; callers bring them to the same form first.
  std::string getRemotePath(std::string_view source_root, std::string_view target_root,
                            PathStyle style = NativePathStyle()) const;
  // Kept for the collection's interface: stores the name, ignores the second argument, and
  // always returns false.
  bool AddFile(const std::string& name, const std::string& unused);
};

}  // namespace bw

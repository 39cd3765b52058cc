// The two folders of a synchronisation brought to one form, the test that a path lies inside one
// of them, and the refusal of folders that are the same or nested. Every action must stay inside
// its two roots; these are the checks that keep it there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/path_style.h"
#include "platform/problem.h"
#include "platform/stop_token.h"

namespace bw {

// `folder` without any trailing separator, so two roots always have the same form and a textual
// root swap cannot glue a name onto a folder ("D:\Mirrorsub"). A drive root becomes "C:", the
// POSIX root the empty text (under which every absolute path lies).
std::string SyncRootForm(std::string_view folder, PathStyle style = NativePathStyle());

// Whether `path` names something strictly inside `root` (given in SyncRootForm): the root, a
// separator, then a relative part without "." or ".." segments. Letter case counts as the
// style's rule says.
bool LiesUnder(std::string_view path, std::string_view root, PathStyle style = NativePathStyle());

class SyncRoots {
 public:
  SyncRoots(std::string_view source, std::string_view target, PathStyle style = NativePathStyle());

  const std::string& source() const { return source_; }
  const std::string& target() const { return target_; }
  // Both folders are absolute paths without "." or ".." segments.
  bool usable() const { return usable_; }
  bool HoldsSource(std::string_view path) const;
  bool HoldsTarget(std::string_view path) const;

 private:
  PathStyle style_;
  std::string source_;
  std::string target_;
  bool usable_;
};

// Begins the message that tells why a synchronisation was refused; the problem and "." follow.
inline constexpr char kSyncRefusedMessage[] = "Synchronization has been cancelled: ";

// The refusal of a synchronisation for `why` (from SyncFoldersProblem), as the problem shown.
Problem SyncRefusal(const std::string& why);

// Why the watched folder `source` cannot be synchronised into `target`, or nullopt: a folder that
// is not an absolute path, the same folder twice, or one inside the other. In the native style the
// folders are also compared with every link resolved, so a link cannot hide the nesting.
std::optional<std::string> SyncFoldersProblem(FileSystem& fs, std::string_view source,
                                              std::string_view target,
                                              PathStyle style = NativePathStyle());

// Why the two open roots of a run must not be synchronised, found by what the folders are rather
// than by their names: one folder of the watched tree met anywhere in the target tree, or the
// target among the watched folders (a bind mount or a second mount of one file system hides that
// from every name). Both trees are walked without following links; a folder that cannot be listed
// is passed over. The walk of the
// target also removes the stale temporaries an interrupted run left there (TemporaryName). With
// `writes`, a target root that takes no new file (a read-only mount, no write access) is refused
// too. The problem is a SyncRefusal naming the folder and the reason. nullopt when nothing stands
// in the way, and when stopped (the caller polls the stop request before its first action).
std::optional<Problem> SyncRootsProblem(FolderHandle& source, FolderHandle& target,
                                        const StopToken& stop, bool writes = true);

}  // namespace bw

/*
 * Decides whether a watched folder and a target folder may be synchronised, and whether a path
 * lies inside one of them. SyncRoots holds both roots in SyncRootForm and tests paths against
 * them. SyncFoldersProblem compares the two paths as text and, on a native POSIX system, again
 * after resolving links. SyncRootsProblem works on opened folders: it walks both trees by device
 * and inode to find a folder reachable from both, then checks that the target takes new files.
 */
#include "sync/sync_roots.h"

#include <unordered_set>
#include <vector>

#include "platform/path_text.h"
#include "platform/temporary_name.h"

namespace bw {
namespace {

// Accepts a POSIX path starting with "/", a drive path such as "C:\" or a path opening with two
// backslashes. It rejects any path holding a NUL or a "." or ".." segment; empty segments from
// doubled or trailing separators pass.
bool AbsoluteWithoutDots(std::string_view folder, PathStyle style) {
  if (folder.find('\0') != std::string_view::npos) return false;
  const char sep = Separator(style);
  size_t start = 0;
  if (style == PathStyle::Posix) {
    if (folder.empty() || folder[0] != '/') return false;
    start = 1;
  } else if (folder.size() >= 3 && folder[1] == ':' && folder[2] == sep) {
    start = 3;
  } else if (folder.substr(0, 2) == "\\\\" && folder.size() > 2) {
    start = 2;
  } else {
    return false;
  }
  while (start <= folder.size()) {
    size_t end = folder.find(sep, start);
    if (end == std::string_view::npos) end = folder.size();
    std::string_view segment = folder.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

// The folder with every link resolved; a part that does not exist yet is appended as written.
std::optional<std::string> Resolved(FileSystem& fs, const std::string& folder) {
  std::string existing = folder;
  std::string rest;
  // Drops the last component until a prefix resolves. For /mnt/new/sub where only /mnt exists, the
  // result is the real /mnt plus "/new/sub".
  while (!existing.empty()) {
    if (auto real = fs.RealPath(existing)) {
      return SyncRootForm(*real) + rest;
    }
    const size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    rest = existing.substr(slash) + rest;
    existing.resize(slash);
  }
  // Every prefix failed, the last being "/a" for "/a/b", so the whole remainder is hung on the
  // real root.
  auto root = fs.RealPath("/");
  if (!root) return std::nullopt;
  return SyncRootForm(*root) + rest;
}

struct FolderIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

struct IdentityHash {
  size_t operator()(const FolderIdentity& id) const {
    return std::hash<uint64_t>()(id.device * 0x9E3779B97F4A7C15ull ^ id.inode);
  }
};

std::optional<FolderIdentity> IdentityOf(FolderHandle& root, std::string_view relative) {
  auto st = root.Stat(relative);
  // A folder reporting device and inode both zero has no usable identity, so a walk neither
  // records nor enters it.
  if (!st || st->kind != EntryKind::Folder || (st->device == 0 && st->inode == 0)) {
    return std::nullopt;
  }
  return FolderIdentity{st->device, st->inode};
}

using IdentitySet = std::unordered_set<FolderIdentity, IdentityHash>;

// Walks every folder below `root`, hidden ones included, without following a link; `visit` gets
// each one's relative path and identity, and ends the walk by returning true. A folder met twice (a
// bind mount of an ancestor) is not entered again. With `clear_temporaries`, stale temporaries go
// on the way. The relative path `visit` ended the walk at, if it did.
template <class Visit>
std::optional<std::string> WalkFolders(FolderHandle& root, bool clear_temporaries,
                                       const StopToken& stop, Visit visit) {
  IdentitySet seen;
  if (auto id = IdentityOf(root, "")) seen.insert(*id);
  std::vector<std::string> pending = {std::string()};
  std::vector<FolderEntry> entries;
  while (!pending.empty() && !stop.Requested()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    // A folder that cannot be listed is passed over rather than ending the walk; entries is reused
    // for each listing.
    if (!root.List(folder, entries)) continue;
    if (clear_temporaries) RemoveStaleTemporaries(root, folder, entries);
    for (const FolderEntry& entry : entries) {
      if (entry.kind != EntryKind::Folder) continue;
      std::string child = folder.empty() ? entry.name : folder + '/' + entry.name;
      auto id = IdentityOf(root, child);
      if (!id) continue;
      // visit sees every folder before the seen check, a repeated one too, so a match is found
      // even where the folder is not entered. The walk goes depth first from the back of pending,
      // and a stop ends it with nullopt, as if nothing matched.
      if (visit(*id)) return child;
      if (seen.insert(*id).second) pending.push_back(std::move(child));
    }
  }
  return std::nullopt;
}

bool SameOrNested(std::string_view a, std::string_view b, PathStyle style) {
  const PathKeyPolicy policy(CaseRuleOf(style));
  return policy.Equal(a, b) || LiesUnder(a, b, style) || LiesUnder(b, a, style);
}

}  // namespace

std::string SyncRootForm(std::string_view folder, PathStyle style) {
  const char sep = Separator(style);
  // A share prefix ("\\") is not a trailing separator to strip.
  size_t keep = style == PathStyle::Windows && folder == "\\\\" ? 2 : 0;
  while (folder.size() > keep && folder.back() == sep) folder.remove_suffix(1);
  return std::string(folder);
}

bool LiesUnder(std::string_view path, std::string_view root, PathStyle style) {
  const char sep = Separator(style);
  // The path must run past the root with a separator right after it. Under "/a/b", "/a/b/c" lies,
  // but "/a/bc" and "/a/b" itself do not. The prefix compares under the style's case rule, and no
  // later segment may be "." or "..", nor may the rest hold a NUL.
  if (path.size() <= root.size() + 1 || path[root.size()] != sep) return false;
  const PathKeyPolicy policy(CaseRuleOf(style));
  if (!policy.Equal(path.substr(0, root.size()), root)) return false;
  std::string_view rest = path.substr(root.size() + 1);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(sep, start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view segment = rest.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return rest.find('\0') == std::string_view::npos;
}

SyncRoots::SyncRoots(std::string_view source, std::string_view target, PathStyle style)
    : style_(style),
      source_(SyncRootForm(source, style)),
      target_(SyncRootForm(target, style)),
      usable_(AbsoluteWithoutDots(source, style) && AbsoluteWithoutDots(target, style)) {}

bool SyncRoots::HoldsSource(std::string_view path) const {
  return usable_ && LiesUnder(path, source_, style_);
}

bool SyncRoots::HoldsTarget(std::string_view path) const {
  return usable_ && LiesUnder(path, target_, style_);
}

std::optional<std::string> SyncFoldersProblem(FileSystem& fs, std::string_view source,
                                              std::string_view target, PathStyle style) {
  const SyncRoots roots(source, target, style);
  if (!roots.usable()) {
    return "the watched folder \"" + std::string(source) + "\" and the target folder \"" +
           std::string(target) + "\" must both be absolute paths without \".\" or \"..\"";
  }
  auto nested = [&] {
    return "the target folder " + std::string(target) + " and the watched folder " +
           std::string(source) + " are the same folder or one lies inside the other";
  };
  if (SameOrNested(roots.source(), roots.target(), style)) return nested();
  // Links are resolved only when the style is both native and POSIX, since Resolved splits on "/".
  // If either side fails to resolve, the text comparison alone decides.
  if (style == NativePathStyle() && style == PathStyle::Posix) {
    auto real_source = Resolved(fs, roots.source());
    auto real_target = Resolved(fs, roots.target());
    if (real_source && real_target && SameOrNested(*real_source, *real_target, style)) {
      return nested();
    }
  }
  return std::nullopt;
}

Problem SyncRefusal(const std::string& why) {
  return Problem{{}, {}, "synchronise", kSyncRefusedMessage + why + "."};
}

std::optional<Problem> SyncRootsProblem(FolderHandle& source, FolderHandle& target,
                                        const StopToken& stop, bool writes) {
  const std::string source_path = source.PathOf("");
  const std::string target_path = target.PathOf("");
  auto nested = [&](const std::string& because) {
    return SyncRefusal("the target folder " + target_path + " and the watched folder " +
                       source_path + " are the same folder or one lies inside the other (" +
                       because + ")");
  };
  // Every folder of the watched tree, then the target tree searched for any of them: that finds
  // the target inside the watched folder, the watched folder inside the target, and a watched
  // sub-folder mounted anywhere in the target.
  IdentitySet watched;
  if (auto id = IdentityOf(source, "")) watched.insert(*id);
  WalkFolders(source, false, stop, [&](const FolderIdentity& id) {
    watched.insert(id);
    return false;
  });
  // The target root is checked on its own because WalkFolders never passes its root to visit.
  if (auto id = IdentityOf(target, ""); id && watched.count(*id)) {
    return nested(target_path + " is a folder of the watched tree under another name");
  }
  // This walk also clears stale temporaries. A stop during either walk makes it find nothing, and
  // the writability check is then skipped, so the result is nullopt.
  auto shared = WalkFolders(target, true, stop,
                            [&](const FolderIdentity& id) { return watched.count(id) > 0; });
  if (shared) {
    return nested(target.PathOf(*shared) + " is a folder of the watched tree under another name");
  }
  FsError error;
  if (writes && !stop.Requested() && !target.CanCreateFiles(&error)) {
    return SyncRefusal("the target folder " + target_path + " takes no new file (" + error.reason +
                       ")");
  }
  return std::nullopt;
}

}  // namespace bw

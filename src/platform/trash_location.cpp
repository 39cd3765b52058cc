/*
 * Finds and opens the freedesktop.org trash for a folder: the home trash when it shares the
 * folder's mount, otherwise a trash at the top of the folder's volume. OpenTrashFor decides by
 * comparing mount ids, VolumeTop climbs parents until the mount changes, and OpenTrashAt, through
 * OwnFolder, checks ownership and creates the trash with its files/ and info/ folders. Every
 * failure comes back as a reason through the optional `why` pointer.
 */
#include "platform/trash_location.h"

#include <cstdlib>

#include "platform/make_path.h"
#include "platform/settings_location.h"

namespace bw {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // No slash, or only the root's: the parent is "/", so "/mnt" gives "/".
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

void SetWhy(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// Makes sure the folder `relative` below `base` exists as a real folder (not a link) this user
// owns, creating it owner-only when missing. The reason when it is not usable.
std::optional<std::string> OwnFolder(FolderHandle& base, const std::string& relative,
                                     uint32_t uid) {
  FsError error;
  auto st = base.Stat(relative, &error);
  // Only a missing entry is created; any other Stat failure is reported below with its reason.
  if (!st && error.missing) {
    // Another process may create it at the same moment; what stands there afterwards counts.
    const bool created = base.CreateFolder(relative, &error, true);
    st = base.Stat(relative);
    // The Stat after the attempt decides, so a creation that failed because another process got
    // there first still passes.
    if (!st && !created) return base.PathOf(relative) + " could not be created: " + error.reason;
  }
  if (!st) return base.PathOf(relative) + ": " + error.reason;
  if (st->kind != EntryKind::Folder) {
    return base.PathOf(relative) + " is not a folder (links are never followed)";
  }
  // A real folder owned by another user is refused as well.
  if (st->owner != uid) return base.PathOf(relative) + " belongs to another user";
  return std::nullopt;
}

// Opens files/ and info/ of the trash `relative` below `base`, creating what is missing.
std::optional<OpenTrash> OpenTrashAt(FolderHandle& base, const std::string& relative, uint32_t uid,
                                     std::string& why) {
  if (auto problem = OwnFolder(base, relative, uid)) {
    why = *problem;
    return std::nullopt;
  }
  OpenTrash trash;
  trash.path = base.PathOf(relative);
  for (const char* part : {"files", "info"}) {
    const std::string level = relative + "/" + part;
    // The trash itself is ours; what it holds only needs to be a real folder.
    FsError error;
    // Created only when missing; `error` keeps the failing call's reason for the message below.
    if (!base.Stat(level, &error) && error.missing && !base.CreateFolder(level, &error, true) &&
        !base.Stat(level)) {
      why = base.PathOf(level) + " could not be created: " + error.reason;
      return std::nullopt;
    }
    auto handle = base.OpenFolder(level, &error);
    if (!handle) {
      why = base.PathOf(level) + ": " + error.reason;
      return std::nullopt;
    }
    (part[0] == 'f' ? trash.files : trash.info) = std::move(handle);
  }
  return trash;
}

}  // namespace

std::string HomeTrashFolder(const std::string& xdg_data_home, const std::string& home) {
  // Only an absolute $XDG_DATA_HOME counts: "/data/" gives "/data/Trash", and "/" gives "/Trash"
  // rather than "//Trash".
  if (!xdg_data_home.empty() && xdg_data_home.front() == '/') {
    const std::string base = WithoutTrailingSlashes(xdg_data_home);
    return (base == "/" ? "" : base) + "/Trash";
  }
  // An empty or relative home gives "", which OpenTrashFor takes as no home trash.
  if (home.empty() || home.front() != '/') return std::string();
  const std::string base = WithoutTrailingSlashes(home);
  return (base == "/" ? "" : base) + "/.local/share/Trash";
}

std::string CurrentHomeTrashFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  return HomeTrashFolder(xdg ? xdg : "", HomeFolder());
}

std::optional<std::string> VolumeTop(FileSystem& fs, const std::string& real_path,
                                     std::string* why) {
  std::string top = WithoutTrailingSlashes(real_path);
  const auto mount = fs.MountId(top, why);
  if (!mount) return std::nullopt;
  // One level at a time: for "/mnt/usb/photos" on a mount at /mnt/usb, /mnt/usb still matches and
  // /mnt does not, so /mnt/usb is the top; a single mount up to the root gives "/".
  while (top != "/") {
    const std::string parent = ParentOf(top);
    const auto above = fs.MountId(parent, why);
    if (!above) return std::nullopt;
    if (*above != *mount) break;
    top = parent;
  }
  return top;
}

std::vector<std::string> TopdirTrashCandidates(const std::optional<FileStat>& shared,
                                               uint32_t uid) {
  const std::string id = std::to_string(uid);
  std::vector<std::string> out;
  // The sticky bit is 01000; without it, or when ".Trash" is not a folder, only ".Trash-UID" is
  // offered.
  if (shared && shared->kind == EntryKind::Folder && (shared->mode & 01000) != 0) {
    out.push_back(".Trash/" + id);
  }
  // Always offered, and always last.
  out.push_back(".Trash-" + id);
  return out;
}

std::optional<OpenTrash> OpenTrashFor(FileSystem& fs, const std::string& real_folder,
                                      const std::string& home_trash, uint32_t uid,
                                      std::string* why) {
  std::string reason;
  const auto mount = fs.MountId(real_folder, &reason);
  if (!mount) {
    SetWhy(why, real_folder + ": " + reason);
    return std::nullopt;
  }
  if (!home_trash.empty()) {
    // The home trash need not exist yet: the nearest level of it that does tells its mount.
    std::string existing = home_trash;
    while (existing != "/" && !fs.Stat(existing)) existing = ParentOf(existing);
    // A failed lookup gives no id, which never equals the folder's, so the topdir trash is tried
    // instead.
    if (fs.MountId(existing) == mount) {
      const std::string data_home = ParentOf(home_trash);
      // Creates the missing levels above the trash, so the data folder can be opened as the base.
      if (!MakePath(fs, data_home, &reason)) {
        SetWhy(why, "the home trash " + home_trash + ": " + reason);
        return std::nullopt;
      }
      FsError error;
      auto base = fs.OpenFolderRoot(data_home, &error);
      if (!base) {
        SetWhy(why, data_home + ": " + error.reason);
        return std::nullopt;
      }
      // The trash's own last component, "Trash" by default, is opened below the data folder.
      auto trash = OpenTrashAt(*base, home_trash.substr(home_trash.rfind('/') + 1), uid, reason);
      if (!trash) SetWhy(why, "the home trash is not usable: " + reason);
      return trash;
    }
  }
  const auto top = VolumeTop(fs, real_folder, &reason);
  if (!top) {
    SetWhy(why, "the top of the volume of " + real_folder + " could not be found: " + reason);
    return std::nullopt;
  }
  FsError error;
  auto base = fs.OpenFolderRoot(*top, &error);
  if (!base) {
    SetWhy(why, *top + ": " + error.reason);
    return std::nullopt;
  }
  std::string problems;
  // Candidates in order, first usable wins; each failure's reason is joined with "; " for the
  // final message.
  for (const std::string& candidate : TopdirTrashCandidates(base->Stat(".Trash"), uid)) {
    if (auto trash = OpenTrashAt(*base, candidate, uid, reason)) {
      // Set only here, so the home trash keeps an empty topdir.
      trash->topdir = *top;
      return trash;
    }
    problems += (problems.empty() ? "" : "; ") + reason;
  }
  SetWhy(why, "the volume of " + real_folder + " has no usable trash: " + problems);
  return std::nullopt;
}

}  // namespace bw

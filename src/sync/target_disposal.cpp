/*
 * Carries out the project's deletion mode for a single target file. Dispose picks the mode;
 * BeforeReplace wraps Dispose in a hook that runs once a new copy is ready to replace the old
 * file. Trash mode finds and opens the trash on first use and keeps the result, or the reason it
 * failed, for the object's life. It writes an exclusive record to reserve a name, then moves the
 * file. Versions mode makes the run's dated folder one level at a time, refuses any level that is
 * not a real folder, then moves the file there, numbering the name when it is taken.
 */
#include "sync/target_disposal.h"

#include <unistd.h>

namespace bw {
namespace {

// Enough for any real collision; a trash holding that many files of one name is left alone.
constexpr int kMaxNames = 10000;

// Both formats used here give 19 characters, which fit in 32. strftime returns 0 when the text
// does not fit, and the result would then be empty.
std::string LocalText(std::time_t when, const char* format) {
  struct tm local {};
  localtime_r(&when, &local);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

// "a/b/c.txt" gives "c.txt"; a path without '/' is returned whole.
std::string_view LastLevel(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

// Any error written here has `exists` false, so the numbering loops stop instead of trying the
// next name. Returning false lets callers write `return Fail(...)`.
bool Fail(FsError* error, std::string reason) {
  if (error) *error = FsError{std::move(reason), false};
  return false;
}

}  // namespace

bool InVersionsFolder(std::string_view relative) {
  // Without a '/', find gives npos and substr takes the whole path. Only ASCII capitals are
  // lowered, which works because kVersionsFolder is all lower case.
  const std::string_view first = relative.substr(0, relative.find('/'));
  const std::string_view name = kVersionsFolder;
  if (first.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = first[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

// Splits at the last dot: ("a.tar.gz", 2) gives "a.tar.2.gz". A dot at position 0 counts as no
// extension, so (".hidden", 3) gives ".hidden.3".
std::string NumberedName(std::string_view name, int n) {
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  if (dot == std::string_view::npos || dot == 0) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

std::string TrashInfoText(std::string_view path, std::time_t when) {
  // Each other byte becomes '%' and two upper-case hex digits, high nibble first; a space (0x20)
  // becomes "%20".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return "[Trash Info]\nPath=" + encoded +
         "\nDeletionDate=" + LocalText(when, "%Y-%m-%dT%H:%M:%S") + "\n";
}

std::string VersionsStamp(std::time_t when) {
  return LocalText(when, "%Y-%m-%d %H.%M.%S");
}

TargetDisposal::TargetDisposal(DeletionMode mode, FileSystem& fs, FolderHandle& target,
                               std::string target_path, std::time_t run_start,
                               std::string home_trash)
    : mode_(mode),
      fs_(fs),
      target_(target),
      target_path_(std::move(target_path)),
      run_start_(run_start),
      home_trash_(std::move(home_trash)),
      clock_([] { return std::time(nullptr); }) {}

bool TargetDisposal::Dispose(std::string_view relative, std::string& note, FsError* error) {
  note.clear();
  switch (mode_) {
    case DeletionMode::Trash:
      return ToTrash(relative, note, error);
    case DeletionMode::Versions:
      return ToVersions(relative, note, error);
    case DeletionMode::Permanent:
      break;
  }
  return target_.RemoveFile(relative, error);
}

ReplaceHook TargetDisposal::BeforeReplace(std::string relative, std::string& note) {
  // The hook holds `this` and `note` by reference, so both must outlive it.
  if (mode_ == DeletionMode::Permanent) return {};
  return [this, relative = std::move(relative), &note](FsError* error) {
    std::string where;
    if (!Dispose(relative, where, error)) return false;
    note = "the old file was " + where;
    return true;
  };
}

std::optional<std::string> TargetDisposal::FindTrash() {
  // The lookup runs once. When RealPath fails, trash_ stays empty and `why` holds RealPath's
  // reason.
  if (!trash_looked_for_) {
    trash_looked_for_ = true;
    std::string why;
    if (auto real = fs_.RealPath(target_path_, &why)) {
      real_target_ = std::move(*real);
      trash_ =
          OpenTrashFor(fs_, real_target_, home_trash_, static_cast<uint32_t>(::getuid()), &why);
    }
    if (!trash_) trash_problem_ = why;
  }
  if (trash_) return std::nullopt;
  return trash_problem_;
}

bool TargetDisposal::ToTrash(std::string_view relative, std::string& note, FsError* error) {
  if (auto problem = FindTrash()) return Fail(error, "not moved to the trash: " + *problem);
  // The record says where the file came from: absolute for the home trash, from the volume's top
  // for a trash there, so the volume can be mounted elsewhere and still be restored from.
  std::string original = real_target_ == "/" ? "/" : real_target_ + "/";
  original += relative;
  // With topdir "/mnt/usb", "/mnt/usb/docs/a.txt" loses 9 characters and becomes "docs/a.txt".
  if (!trash_->topdir.empty()) {
    original.erase(0, trash_->topdir == "/" ? 1 : trash_->topdir.size() + 1);
  }
  const std::string_view base = LastLevel(relative);
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string name = n == 1 ? std::string(base) : NumberedName(base, n);
    const std::string info_name = name + ".trashinfo";
    FsError failure;
    // The record first, made exclusively: it is what reserves the name in the trash.
    if (!trash_->info->CreateFileExclusive(info_name, TrashInfoText(original, clock_()),
                                           &failure)) {
      // The record name is taken, so the next number is tried.
      if (failure.exists) continue;
      return Fail(error, "not moved to the trash: its record " + trash_->info->PathOf(info_name) +
                             " could not be written: " + failure.reason);
    }
    if (target_.MoveTo(relative, *trash_->files, name, &failure)) {
      note = "moved to the trash: " + trash_->files->PathOf(name);
      return true;
    }
    // The record is removed so that a failed move does not leave a record holding the name.
    trash_->info->RemoveFile(info_name);
    if (failure.exists) continue;  // a file without a record holds the name
    return Fail(error, "not moved to the trash " + trash_->path + ": " + failure.reason);
  }
  return Fail(error, "not moved to the trash " + trash_->path + ": every name for it is taken");
}

bool TargetDisposal::ToVersions(std::string_view relative, std::string& note, FsError* error) {
  // For "sub/a.txt" this gives the versions folder, then the stamp, then "sub".
  std::string folder = std::string(kVersionsFolder) + "/" + VersionsStamp(run_start_);
  if (const size_t slash = relative.rfind('/'); slash != std::string_view::npos) {
    folder += "/";
    folder += relative.substr(0, slash);
  }
  // Level by level through the target folder: a level that is a link or a file is never gone
  // through, whatever put it there.
  for (size_t end = folder.find('/');; end = folder.find('/', end + 1)) {
    const std::string level = folder.substr(0, end);
    FsError failure;
    auto st = target_.Stat(level, &failure);
    if (!st && failure.missing) {
      // A level that another actor created in the meantime still passes: the second Stat finds it
      // even though CreateFolder failed.
      const bool created = target_.CreateFolder(level, &failure);
      st = target_.Stat(level);
      if (!st && !created) {
        return Fail(error, "not moved to the versions folder: " + target_.PathOf(level) +
                               " could not be created: " + failure.reason);
      }
    }
    if (!st || st->kind != EntryKind::Folder) {
      return Fail(error,
                  "not moved to the versions folder: " + target_.PathOf(level) +
                      (st ? " is not a folder (links are never followed)" : ": " + failure.reason));
    }
    if (end == std::string::npos) break;
  }
  const std::string_view base = LastLevel(relative);
  for (int n = 1; n <= kMaxNames; ++n) {
    const std::string destination =
        folder + "/" + (n == 1 ? std::string(base) : NumberedName(base, n));
    FsError failure;
    // A taken destination reports `exists` and moves on to the next number. Any other failure ends
    // the attempt with the file left in place.
    if (target_.MoveTo(relative, target_, destination, &failure)) {
      note = "moved to the versions folder: " + target_.PathOf(destination);
      return true;
    }
    if (!failure.exists) {
      return Fail(error, "not moved to the versions folder: " + failure.reason);
    }
  }
  return Fail(error, "not moved to the versions folder: every name for it is taken");
}

}  // namespace bw

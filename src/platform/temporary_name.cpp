/*
 * Builds and reads the hidden temporary names ".NAME.bwtmp-PID-N" and clears away those whose
 * process has died. TemporaryName writes the form, TemporaryOwner reads the PID back from it,
 * IsStaleTemporary adds the age and liveness tests, and RemoveStaleTemporaries applies them to a
 * folder listing.
 */
#include "platform/temporary_name.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

#include "platform/time_text.h"

namespace bw {
namespace {

constexpr std::string_view kMarker = ".bwtmp-";
constexpr int64_t kQuietNs = int64_t{60} * 1000000000;

// Taken once, so every name this process makes carries the number IsStaleTemporary compares
// against.
int64_t OwnPid() {
  static const int64_t pid = static_cast<int64_t>(::getpid());
  return pid;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Signal 0 only probes: success or any error other than ESRCH counts as running.
bool ProcessRuns(int64_t pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  // EPERM: it runs, under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string TemporaryName(std::string_view name) {
  // Shared by all threads; the atomic increment keeps two temporaries of one process from sharing
  // N.
  static std::atomic<unsigned> counter{0};
  constexpr size_t kNameRoom = 200;
  if (name.size() > kNameRoom) name = name.substr(0, kNameRoom);
  std::string out = ".";
  out += name;
  out += kMarker;
  out += std::to_string(OwnPid());
  out += '-';
  out += std::to_string(counter++);
  return out;
}

std::optional<int64_t> TemporaryOwner(std::string_view name) {
  if (name.size() < 2 || name[0] != '.') return std::nullopt;
  const size_t marker = name.rfind(kMarker);
  // The last marker counts, so a NAME that itself holds ".bwtmp-" still parses; a marker at 0
  // would mean an empty NAME.
  if (marker == std::string_view::npos || marker < 1) return std::nullopt;
  const std::string_view tail = name.substr(marker + kMarker.size());
  const size_t dash = tail.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = tail.substr(0, dash);
  // For ".a.txt.bwtmp-4242-7" the owner is 4242; at most ten digits, so from_chars cannot overflow
  // int64_t.
  if (!AllDigits(pid) || !AllDigits(tail.substr(dash + 1)) || pid.size() > 10) {
    return std::nullopt;
  }
  int64_t value = 0;
  std::from_chars(pid.data(), pid.data() + pid.size(), value);
  return value;
}

bool IsStaleTemporary(std::string_view name, int64_t mtime_ns, int64_t now_ns) {
  const auto owner = TemporaryOwner(name);
  if (!owner || *owner == OwnPid()) return false;
  if (now_ns - mtime_ns < kQuietNs) return false;
  return !ProcessRuns(*owner);
}

int RemoveStaleTemporaries(FolderHandle& folder, std::string_view relative,
                           const std::vector<FolderEntry>& entries) {
  const int64_t now = NowNs();
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != EntryKind::File || !TemporaryOwner(entry.name)) continue;
    std::string path(relative);
    if (!path.empty()) path += '/';
    path += entry.name;
    // The fresh Stat, not the listing, decides the kind and the age.
    auto st = folder.Stat(path);
    if (!st || st->kind != EntryKind::File || !IsStaleTemporary(entry.name, st->mtime_ns, now)) {
      continue;
    }
    if (folder.RemoveFile(path)) ++removed;
  }
  return removed;
}

}  // namespace bw

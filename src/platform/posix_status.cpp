/*
 * Turns a stat record and an errno value into the engine's FileStat, EntryKind and FsError.
 */
#include "platform/posix_status.h"

#include <cerrno>
#include <cstring>

namespace bw {

// Symbolic links, FIFOs, sockets and devices all come out as Other.
EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

FileStat StatOf(const struct stat& st) {
  FileStat out;
  out.kind = KindOf(st.st_mode);
  out.size = static_cast<int64_t>(st.st_size);
  // Nanoseconds since the epoch: 2 s and 5 ns give 2000000005.
  out.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  out.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out.device = static_cast<uint64_t>(st.st_dev);
  out.inode = static_cast<uint64_t>(st.st_ino);
  // Keeps the permission, setuid, setgid and sticky bits and drops the type bits.
  out.mode = static_cast<uint32_t>(st.st_mode & 07777);
  out.owner = static_cast<uint32_t>(st.st_uid);
  return out;
}

void Fail(FsError* error, int err) {
  if (!error) return;
  // ENOTDIR counts as missing too: a level of the path is not a folder.
  error->missing = err == ENOENT || err == ENOTDIR;
  switch (err) {
    case ELOOP:
      error->reason = "a symbolic link is in the way, and links are never followed";
      break;
    case EXDEV:
      error->reason = "it lies outside the folder";
      break;
    default:
      error->reason = std::strerror(err);
  }
}

}  // namespace bw

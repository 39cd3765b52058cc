/*
 * Probes once per process whether permissions stop it: Probe strips them from a file and a folder
 * in a temporary tree and tries to get past both, and the result is cached.
 */
#include "support/file_permissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_tree.h"

namespace bw::test {
namespace {

// Opens `path` with `flags`; true when the system allowed it.
bool Opens(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool Probe() {
  TempTree tree({{"locked", "x"}});
  tree.MakeFolder("read-only");
  if (::chmod(tree.Path("locked").c_str(), 0) != 0) return false;
  if (::chmod(tree.Path("read-only").c_str(), 0500) != 0) return false;
  return !Opens(tree.Path("locked"), O_RDONLY) &&
         !Opens(tree.Path("read-only/new"), O_WRONLY | O_CREAT | O_EXCL);
}

}  // namespace

bool FilePermissionsAreEnforced() {
  // A function-local static is initialised on the first call only, and thread-safely, so later
  // calls skip the probe.
  static const bool enforced = Probe();
  return enforced;
}

}  // namespace bw::test

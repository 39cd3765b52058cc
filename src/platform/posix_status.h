// What the host's calls tell about a file, in the engine's terms: shared by the folder handle
// and the reading of a folder's files whole.
#pragma once

#include <sys/stat.h>

#include "platform/file_system.h"

namespace bw {

EntryKind KindOf(mode_t mode);
FileStat StatOf(const struct stat& st);
// Sets `error` (when given) from the errno value `err`: "missing" only for "does not exist".
void Fail(FsError* error, int err);

}  // namespace bw

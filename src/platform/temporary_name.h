// The names this program gives the temporaries it writes before renaming them into place, and the
// recognition of ones a killed run left behind, so a later run can clear them up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace bw {

// ".NAME.bwtmp-PID-N": hidden, beside the file it will replace, unique within the process (N
// counts) and across processes (PID). A long NAME is shortened so the whole still fits the
// host's limit for one name.
std::string TemporaryName(std::string_view name);

// The process that made `name`, when it is a temporary name of this program's form.
std::optional<int64_t> TemporaryOwner(std::string_view name);

// A temporary is stale when the process that made it no longer runs and it has not been written
// for a minute (a process of another machine sharing the folder may have the same number).
// This process's own temporaries are never stale.
bool IsStaleTemporary(std::string_view name, int64_t mtime_ns, int64_t now_ns);

// Removes the stale temporaries among `entries`, the listing of the folder `relative` below
// `folder`. The number removed; one that cannot be removed is left alone.
int RemoveStaleTemporaries(FolderHandle& folder, std::string_view relative,
                           const std::vector<FolderEntry>& entries);

}  // namespace bw

// The three kinds of action a synchronisation plan holds, and the words the command line prints
// for them.
#pragma once

#include <string_view>

namespace bw {

// 1 delete, 2 copy an unchanged file, 3 copy a new or changed file, 4 rename the target copy of
// a file that moved in the watched folder (a deleted file and a new one with the same contents).
enum class SyncAction { Delete = 1, CopyUnchanged = 2, Copy = 3, Move = 4 };

// "delete", "copy-unchanged", "copy", "move".
std::string_view SyncActionWord(SyncAction action);

// Copies of both kinds are carried out the same way.
constexpr bool IsCopy(SyncAction action) {
  return action == SyncAction::CopyUnchanged || action == SyncAction::Copy;
}

}  // namespace bw

// Text-only path helpers shared by the project, check and synchronisation code. None touches the
// disk. Each takes the PathStyle whose separator and rules it applies.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace bw {

// p up to and including its last separator; empty when p has none.
std::string FolderPart(std::string_view p, PathStyle style = NativePathStyle());

// p after its last separator; all of p when it has none.
std::string FileNamePart(std::string_view p, PathStyle style = NativePathStyle());

// Every pair of adjacent separators replaced by one, in one left-to-right pass.
std::string CollapseSeparators(std::string_view p, PathStyle style = NativePathStyle());

// Moves p from the source root to the target root, then collapses doubled separators.
// Windows style: every occurrence of the source root is replaced, ignoring letter case, left to
// right without overlap (the behaviour stored projects were made with).
// POSIX style: only a source root at the very start of p is replaced, and case matters, because a
// root such as /data can recur deeper in a path (/data/x/data/y) and must stay there.
// The replacement is purely textual; callers bring both roots to the same form first.
std::string SwapRoot(std::string_view p, std::string_view source_root, std::string_view target_root,
                     PathStyle style = NativePathStyle());

// Whether text names a usable folder path for the style:
// Windows: a drive path ("D:\Backup") or a share path ("\\server\share") without dots, doubled
// backslashes after the first character, or any of the characters ' " ` ( ) ! @ # % ^ & * + = < > ?
// / , ; POSIX: an absolute path without NUL and without "." or ".." segments.
bool ValidFolderPath(std::string_view text, PathStyle style = NativePathStyle());

// Drops one trailing separator (never from a bare root such as "/" or "C:\").
std::string WithoutTrailingSeparator(std::string_view p, PathStyle style = NativePathStyle());

}  // namespace bw

// Which names the check leaves out as hidden: those beginning with ".", as the host shows them.
// The walk never reports a hidden file nor enters a hidden folder; the partial check and the
// selection of baseline records follow the same rule through these two functions.
#pragma once

#include <string_view>

namespace bw {

inline bool IsHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

// Whether any level of `relative` (levels separated by `separator`) is a hidden name.
inline bool HasHiddenLevel(std::string_view relative, char separator) {
  for (size_t start = 0;;) {
    const size_t sep = relative.find(separator, start);
    if (IsHiddenName(relative.substr(start, sep == std::string_view::npos ? sep : sep - start))) {
      return true;
    }
    if (sep == std::string_view::npos) return false;
    start = sep + 1;
  }
}

}  // namespace bw

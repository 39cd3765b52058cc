/*
 * Pure text operations on paths: splitting at the last separator, collapsing doubled separators,
 * moving a path between roots and checking folder paths; SwapRoot always finishes with
 * CollapseSeparators.
 */
#include "platform/path_text.h"

namespace bw {

std::string FolderPart(std::string_view p, PathStyle style) {
  auto pos = p.find_last_of(Separator(style));
  if (pos == std::string_view::npos) return {};
  return std::string(p.substr(0, pos + 1));
}

std::string FileNamePart(std::string_view p, PathStyle style) {
  auto pos = p.find_last_of(Separator(style));
  if (pos == std::string_view::npos) return std::string(p);
  return std::string(p.substr(pos + 1));
}

std::string CollapseSeparators(std::string_view p, PathStyle style) {
  const char sep = Separator(style);
  std::string out;
  out.reserve(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    out.push_back(p[i]);
    // One pass skips only the second of each pair, so "a///b" becomes "a//b".
    if (p[i] == sep && i + 1 < p.size() && p[i + 1] == sep) ++i;  // the pair becomes one
  }
  return out;
}

std::string SwapRoot(std::string_view p, std::string_view source_root, std::string_view target_root,
                     PathStyle style) {
  std::string out;
  if (source_root.empty()) return CollapseSeparators(p, style);
  if (style == PathStyle::Posix) {
    // For example, root "/data" and target "/mnt/b" turn "/data/x/data/y" into "/mnt/b/x/data/y".
    if (p.substr(0, source_root.size()) == source_root) {
      out.append(target_root);
      out.append(p.substr(source_root.size()));
    } else {
      out.assign(p);
    }
    return CollapseSeparators(out, style);
  }
  const PathKeyPolicy nocase(CaseRule::Insensitive);
  size_t i = 0;
  // Scans every position: root "C:\A" with target "E:\B" turns "c:\a\x" into "E:\B\x"; after a
  // match the scan resumes past it, so matches never overlap.
  while (i < p.size()) {
    if (p.size() - i >= source_root.size() &&
        nocase.Equal(p.substr(i, source_root.size()), source_root)) {
      out.append(target_root);
      i += source_root.size();
    } else {
      out.push_back(p[i++]);
    }
  }
  return CollapseSeparators(out, style);
}

namespace {

bool ValidWindowsFolderPath(std::string_view t) {
  if (t.empty() || t.find('\\') == std::string_view::npos) return false;
  constexpr std::string_view kForbidden = "'\"`()!@#%^&*+=<>?/.,;";
  if (t.find_first_of(kForbidden) != std::string_view::npos) return false;
  // Searching from 1 lets a share path's leading pair pass while rejecting any later doubled
  // backslash.
  if (t.find("\\\\", 1) != std::string_view::npos) return false;
  // A colon at index 1 marks a drive path, which needs a backslash right after it; otherwise only
  // a share prefix is accepted.
  if (t.find(':') == 1) return t.size() > 2 && t[2] == '\\';
  return t.substr(0, 2) == "\\\\";
}

bool ValidPosixFolderPath(std::string_view t) {
  if (t.empty() || t[0] != '/') return false;
  if (t.find('\0') != std::string_view::npos) return false;
  size_t start = 1;
  // Running up to the size itself checks the last segment too; empty segments from doubled or
  // trailing slashes pass.
  while (start <= t.size()) {
    size_t end = t.find('/', start);
    if (end == std::string_view::npos) end = t.size();
    std::string_view segment = t.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool ValidFolderPath(std::string_view text, PathStyle style) {
  return style == PathStyle::Windows ? ValidWindowsFolderPath(text) : ValidPosixFolderPath(text);
}

std::string WithoutTrailingSeparator(std::string_view p, PathStyle style) {
  const char sep = Separator(style);
  if (p.size() <= 1 || p.back() != sep) return std::string(p);
  if (style == PathStyle::Windows && p.size() == 3 && p[1] == ':') return std::string(p);
  return std::string(p.substr(0, p.size() - 1));
}

}  // namespace bw

// What the search bar looks for in a content window's list, which rows match it, and how a step
// moves from hit to hit, going round at either end of the list.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "project/file_class.h"

namespace bw {

// The fields the search bar's drop-down offers, by the number each entry stores.
enum class SearchField : int { Name = 0, Extension = 1, Folder = 2, Crc = 3 };

struct SearchQuery {
  QString text;
  SearchField field = SearchField::Name;

  bool operator==(const SearchQuery&) const = default;
};

// How a step ended, for the bar to tell.
enum class SearchOutcome {
  Found,
  // Found after going round an end of the list.
  Wrapped,
  NotFound,
  // Nothing to look for: the box is empty.
  Empty,
};

// The text of `field` for a row shown as `display_name`; `file` (the row's record, may be null)
// gives the CRC.
std::string SearchFieldText(SearchField field, const std::string& display_name,
                            const FileClass* file);
// The field holds the query's text, compared without regard to case.
bool SearchMatches(const SearchQuery& query, const std::string& display_name,
                   const FileClass* file);

struct SearchStep {
  int row = -1;
  bool wrapped = false;
};

// The next row of `rows` for which `is_hit` holds, stepping forward or backward from `from`
// (exclusive) and going round once, so `from` itself comes last. Without `from`, the list is
// read from its first row (forward) or its last (backward) and nothing wraps. Nothing when no
// row is a hit.
std::optional<SearchStep> StepToHit(int rows, std::optional<int> from, bool backward,
                                    const std::function<bool(int row)>& is_hit);

}  // namespace bw

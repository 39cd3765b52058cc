#include "ui/list_search.h"

#include "project/file_fingerprint.h"
#include "ui/qt_path.h"

namespace bw {

std::string SearchFieldText(SearchField field, const std::string& display_name,
                            const FileClass* file) {
  switch (field) {
    case SearchField::Extension:
      return FileExtension(display_name);
    case SearchField::Folder: {
      const size_t slash = display_name.find_last_of('/');
      return slash == std::string::npos ? std::string() : display_name.substr(0, slash + 1);
    }
    case SearchField::Crc:
      return file ? file->CRC.str() : std::string();
    case SearchField::Name:
      return display_name;
  }
  return display_name;
}

bool SearchMatches(const SearchQuery& query, const std::string& display_name,
                   const FileClass* file) {
  if (query.text.isEmpty()) return false;
  // Through the path conversion, so a name that is not UTF-8 is read as the list shows it.
  return PathToQt(SearchFieldText(query.field, display_name, file))
      .contains(query.text, Qt::CaseInsensitive);
}

std::optional<SearchStep> StepToHit(int rows, std::optional<int> from, bool backward,
                                    const std::function<bool(int row)>& is_hit) {
  if (rows <= 0) return std::nullopt;
  // A row that is gone (the list became shorter) is no place to step from.
  if (from && (*from < 0 || *from >= rows)) from.reset();
  const int step = backward ? -1 : 1;
  for (int seen = 0; seen < rows; ++seen) {
    const int row = from ? ((*from + step * (seen + 1)) % rows + rows) % rows
                         : (backward ? rows - 1 - seen : seen);
    if (!is_hit(row)) continue;
    const bool wrapped = from && (backward ? row >= *from : row <= *from);
    return SearchStep{row, wrapped};
  }
  return std::nullopt;
}

}  // namespace bw

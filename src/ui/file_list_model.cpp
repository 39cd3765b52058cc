/*
 * Serves a content window's list to Qt's views from a vector of record pointers and order_, a
 * vector of positions into that vector, and builds each text only in data(). In the file views,
 * BuildOrder applies the folder filter and then the current sort, while sort() reorders order_
 * from the order shown and moves persistent indexes along with their records. RememberSort and
 * OrderFromLastSort keep the last sort whose ties are in the engine's order. A new row set whose
 * rows keep that relative order and those sort stamps then takes its places from that sort instead
 * of being sorted again. The duplicates view reads groups_ row by row and ignores order_, the
 * filter and the sort.
 */
#include "ui/file_list_model.h"

#include <QFont>
#include <algorithm>
#include <cctype>

#include "platform/release_memory.h"
#include "project/size_text.h"
#include "text/lang_text.h"
#include "ui/file_list_sort.h"
#include "ui/image_list.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// Position of `needle` in `hay` without regard to ASCII letter case; npos when absent.
size_t FindNoCase(const std::string& hay, const std::string& needle) {
  // The comparator folds only ASCII letters through tolower on unsigned bytes. An empty needle
  // matches at 0, which DisplayNameOf avoids by checking for an empty project path first.
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
  // For example, "C:/Proj/a.txt" searched for "c:/proj" gives 0.
  return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

ListSortKey SortKeyOf(int column) {
  switch (column) {
    case FileListModel::kSize:
      return ListSortKey::Size;
    case FileListModel::kDate:
      return ListSortKey::Modified;
    case FileListModel::kCrc:
      return ListSortKey::Crc;
    case FileListModel::kStatus:
      return ListSortKey::Status;
    case FileListModel::kOldSize:
      return ListSortKey::OldSize;
    case FileListModel::kOldCrc:
      return ListSortKey::OldCrc;
    default:
      // kName, any unknown column and -1 all map to Name. sort() relies on this when it tests
      // whether ties come in the engine's order.
      return ListSortKey::Name;
  }
}

const char* StatusKey(FileStatus status) {
  switch (status) {
    case FileStatus::New:
      return "TXT_LIST_STATUS_NEW";
    case FileStatus::Changed:
      return "TXT_LIST_STATUS_CHANGED";
    case FileStatus::Deleted:
      return "TXT_LIST_STATUS_DELETED";
    case FileStatus::Unchanged:
      return "TXT_LIST_STATUS_UNCHANGED";
    case FileStatus::None:
      // A record with no status shows an empty status cell.
      return nullptr;
  }
  return nullptr;
}

QString SizeCell(int64_t size) {
  // A size of 0 or below shows as a blank cell, the same case that the size sort puts first.
  return size >= 1 ? QString::fromStdString(SizeText(size)) : QString();
}

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::SetNameRule(const std::string& project_path, bool include_root) {
  project_path_ = project_path;
  include_root_ = include_root;
  // Only the name column's texts change, so a dataChanged signal is enough and rows, selection and
  // order stay.
  if (rowCount() > 0) emit dataChanged(index(0, kName), index(rowCount() - 1, kName));
}

void FileListModel::SetFileRows(std::vector<const FileClass*> rows) {
  beginResetModel();
  // The sort column is kept, so BuildOrder applies the user's sort to the new rows.
  duplicates_ = false;
  files_ = std::move(rows);
  groups_.clear();
  BuildOrder();
  endResetModel();
}

void FileListModel::SetDuplicateRows(std::vector<ProjectState::DuplicateRow> rows) {
  beginResetModel();
  duplicates_ = true;
  groups_ = std::move(rows);
  files_.clear();
  order_.clear();
  endResetModel();
}

void FileListModel::Clear() {
  beginResetModel();
  files_.clear();
  order_.clear();
  groups_.clear();
  ReleaseMemory(last_rows_);
  ReleaseMemory(last_place_);
  ReleaseMemory(last_stamp_);
  endResetModel();
}

void FileListModel::BuildOrder() {
  order_.clear();
  order_.reserve(files_.size());
  // A separator is added so that "docs" matches "docs/a" but not "docs2/a"; "docs/" and "/" are
  // used as they are, and an empty folder lists every file.
  const std::string prefix = folder_.empty() || folder_.ends_with('/') ? folder_ : folder_ + "/";
  for (size_t at = 0; at < files_.size(); ++at) {
    if (prefix.empty() || files_[at]->FileName.starts_with(prefix)) {
      order_.push_back(static_cast<uint32_t>(at));
    }
  }
  // Column -1 leaves the engine's order. Otherwise the last sort is reused when it can be, and a
  // full sort is remembered for next time.
  if (sort_column_ < 0 || OrderFromLastSort()) return;
  SortRowOrder(files_, order_, SortKeyOf(sort_column_), sort_order_ == Qt::DescendingOrder);
  RememberSort();
}

void FileListModel::RememberSort() {
  const ListSortKey key = SortKeyOf(sort_column_);
  last_rows_ = files_;
  // The places are indexed by position in files_; rows the filter hid keep kUnplaced.
  last_place_.assign(files_.size(), kUnplaced);
  for (size_t place = 0; place < order_.size(); ++place) {
    last_place_[order_[place]] = static_cast<uint32_t>(place);
  }
  last_stamp_.resize(files_.size());
  // The stamps show later whether a row's key changed; for names the stamp is a hash of the path.
  for (size_t at = 0; at < files_.size(); ++at) last_stamp_[at] = SortStamp(*files_[at], key);
  last_column_ = sort_column_;
  last_order_ = sort_order_;
}

bool FileListModel::OrderFromLastSort() {
  if (last_column_ != sort_column_ || last_order_ != sort_order_ || last_rows_.empty()) {
    return false;
  }
  const ListSortKey key = SortKeyOf(sort_column_);
  // Each shown row's place in the last sort: the rows must come in the same order there.
  std::vector<uint32_t> by_place(last_rows_.size(), kUnplaced);
  size_t from = 0;
  // A single forward walk requires the shown rows to appear in last_rows_ in the same relative
  // order. With last rows [A,B,C], the rows [A,C] are found at 0 and 2, while [C,A] fails because
  // A is not found after C.
  for (const uint32_t at : order_) {
    const FileClass* row = files_[at];
    while (from < last_rows_.size() && last_rows_[from] != row) ++from;
    if (from == last_rows_.size()) return false;
    const uint32_t place = last_place_[from];
    // A row hidden by the last sort's filter, or one whose key has changed, has no place to take.
    if (place == kUnplaced || last_stamp_[from] != SortStamp(*row, key)) return false;
    by_place[place] = at;
    ++from;
  }
  // by_place is read in place order, so the shown rows are packed in that order. For example, if A
  // had place 1 and C place 0, order_ becomes [C,A].
  size_t row = 0;
  for (const uint32_t at : by_place) {
    if (at != kUnplaced) order_[row++] = at;
  }
  return true;
}

void FileListModel::sort(int column, Qt::SortOrder order) {
  // Out-of-range columns fall back to the engine's order.
  if (column >= kColumns) column = -1;
  // The ties of a sort from the engine's order are in the engine's order; so are those of names,
  // which never tie. Any other sort's ties follow the sort before it, which a filter switch's own
  // sort would not repeat.
  const bool ties_in_engine_order = sort_column_ < 0 || SortKeyOf(column) == ListSortKey::Name;
  sort_column_ = column;
  sort_order_ = order;
  // In the duplicates view the column is only recorded, so the file views use it later.
  if (duplicates_) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<uint32_t> held;  // the records the persistent indexes stand on
  held.reserve(static_cast<size_t>(before.size()));
  // Persistent indexes are held by record position, because their rows are about to move.
  for (const QModelIndex& index : before) held.push_back(order_[static_cast<size_t>(index.row())]);
  if (column < 0) {
    BuildOrder();
  } else {
    // From the order shown: rows with equal keys stay as the user saw them.
    SortRowOrder(files_, order_, SortKeyOf(column), order == Qt::DescendingOrder);
    // Only a sort whose ties follow the engine's order can be rebuilt from a new row set;
    // otherwise the remembered sort is let go.
    if (ties_in_engine_order) {
      RememberSort();
    } else {
      ReleaseMemory(last_rows_);
    }
  }
  if (!before.isEmpty()) {
    std::vector<int> row_of(files_.size(), -1);
    // Neither branch changes the filter, so every held position is still shown and gets a row.
    for (size_t row = 0; row < order_.size(); ++row) row_of[order_[row]] = static_cast<int>(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
      after.push_back(index(row_of[held[static_cast<size_t>(i)]], before[i].column()));
    }
    changePersistentIndexList(before, after);
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::SetFolderFilter(const std::string& folder) {
  if (folder == folder_) return;
  beginResetModel();
  folder_ = folder;
  if (!duplicates_) BuildOrder();
  endResetModel();
}

std::string FileListModel::FolderOf(int row) const {
  if (IsGroupHeader(row)) return {};
  const std::string path = RowKey(row);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // For example, "/docs/a.txt" gives "/docs", "/a.txt" gives "/", and "a.txt" gives nothing.
  return slash == 0 ? "/" : path.substr(0, slash);
}

int FileListModel::FileCount() const {
  if (!duplicates_) return rowCount();
  // Group header rows carry a group pointer; every other row is a file.
  return static_cast<int>(std::count_if(groups_.begin(), groups_.end(),
                                        [](const auto& r) { return r.group == nullptr; }));
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(duplicates_ ? groups_.size() : order_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

const FileClass* FileListModel::RecordAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  return duplicates_ ? groups_[static_cast<size_t>(row)].file : FileAt(row);
}

bool FileListModel::IsGroupHeader(int row) const {
  return duplicates_ && row >= 0 && row < rowCount() &&
         groups_[static_cast<size_t>(row)].group != nullptr;
}

std::string FileListModel::RowKey(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  if (!duplicates_) return FileAt(row)->FileName;
  const auto& r = groups_[static_cast<size_t>(row)];
  // This gives header keys their own form, so they never equal a file's path.
  if (r.group) return "ROOT-" + r.group->Key;
  return r.path;
}

int FileListModel::RowOfKey(const std::string& key) const {
  // A linear scan that builds one key string per row.
  for (int row = 0; row < rowCount(); ++row) {
    if (RowKey(row) == key) return row;
  }
  return -1;
}

std::string FileListModel::DisplayNameOf(const std::string& full_path) const {
  if (include_root_ || project_path_.empty()) return full_path;
  size_t at = FindNoCase(full_path, project_path_);
  if (at == std::string::npos) return full_path;
  // Only the first match, ignoring letter case, is removed: "C:/Proj/a.txt" with the project path
  // "c:/proj" shows as "/a.txt".
  return full_path.substr(0, at) + full_path.substr(at + project_path_.size());
}

std::string FileListModel::DisplayName(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  if (duplicates_) {
    const auto& r = groups_[static_cast<size_t>(row)];
    if (r.group) {
      // The group's size comes from the row after the header, multiplied by the count. With 2
      // sub-files of 1000 bytes, n is 3 and the size shown is SizeText(3000).
      const FileClass* first = static_cast<size_t>(row) + 1 < groups_.size()
                                   ? groups_[static_cast<size_t>(row) + 1].file
                                   : nullptr;
      // The count adds 1 to the sub-files.
      const int64_t n = static_cast<int64_t>(r.group->SubFiles().Count()) + 1;
      return std::to_string(n) + " " + LangText("TXT_DUBLICATES") + " " +
             SizeText((first ? first->FileSize : 0) * n);
    }
    return DisplayNameOf(r.path);
  }
  return DisplayNameOf(FileAt(row)->FileName);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  const bool header = IsGroupHeader(row);
  const FileClass* file = RecordAt(row);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      // Names are shown for header rows too; the other columns stay blank for them.
      if (index.column() == kName) return PathToQt(DisplayName(row));
      if (header || !file) return {};
      switch (index.column()) {
        case kSize:
          return SizeCell(ShownSize(*file));
        case kDate:
          return QString::fromStdString(file->FileModified.str());
        case kCrc:
          return QString::fromStdString(file->CRC);
        case kStatus: {
          const char* key = StatusKey(file->Tag);
          return key ? QString::fromStdString(LangText(key)) : QString();
        }
        case kOldSize: {
          const FileClass* old = ChangedFrom(*file);
          return old ? SizeCell(old->FileSize) : QString();
        }
        case kOldCrc: {
          const FileClass* old = ChangedFrom(*file);
          return old ? QString::fromStdString(old->CRC) : QString();
        }
        default:
          return {};
      }
    case Qt::DecorationRole:
      if (index.column() != kName || header || !file) return {};
      // A record with no status gets no icon.
      if (file->Tag == FileStatus::None) return {};
      return StatusIcon(file->Tag);
    case Qt::FontRole:
      // Bold marks the group headers in the duplicates view.
      if (header) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == kSize || index.column() == kOldSize) {
        // Size columns are right-aligned so that their digits line up.
        return int(Qt::AlignRight | Qt::AlignVCenter);
      }
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A first click on a header sorts up, whatever the style's habit.
  if (role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
  if (role != Qt::DisplayRole) return {};
  static const char* const kKeys[] = {
      "TXT_FileName",         "TXT_Size",           "TXT_Date", "TXT_CRC", "TXT_LIST_COL_STATUS",
      "TXT_LIST_COL_OLDSIZE", "TXT_LIST_COL_OLDCRC"};
  // The seven keys match kColumns; any other section gets no text.
  if (section < 0 || section >= kColumns) return {};
  return QString::fromStdString(LangText(kKeys[section]));
}

}  // namespace bw

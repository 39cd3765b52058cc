// The rows of a content window's list over the engine's records: one pointer per row, every text
// made only when a row is painted, so a million files list at once. The file views can be limited
// to one folder and sorted by any column; the rows stay where the engine put them and only an
// order of positions moves. The duplicates view keeps its groups as they are.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "project/project_state.h"

namespace bw {

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A changed row shows its previous size and CRC in their own columns: both values stay in sight
  // side by side for every row at once, can be sorted and read from the keyboard, which a tooltip
  // cannot offer.
  enum Column { kName = 0, kSize = 1, kDate = 2, kCrc = 3, kStatus = 4, kOldSize = 5, kOldCrc = 6 };
  static constexpr int kColumns = 7;

  explicit FileListModel(QObject* parent = nullptr);

  // How names are shown: the full path, or the path without the project folder.
  void SetNameRule(const std::string& project_path, bool include_root);
  // Replaces every row. The records must stay alive until the next Set/Clear. Rows that were all
  // among those of the last sort, in the same order and with the same sort keys (a filter
  // switch), take their places from it instead of being sorted again.
  void SetFileRows(std::vector<const FileClass*> rows);
  void SetDuplicateRows(std::vector<ProjectState::DuplicateRow> rows);
  void Clear();
  bool ShowsDuplicates() const { return duplicates_; }

  // Sorts the file rows by `column` (-1: the order the engine listed them in). The order stays
  // through new rows and folder changes until the next call. Rows with equal keys keep their
  // order. Selections and the current row follow their rows. The duplicates view is never sorted.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  int SortColumn() const { return sort_column_; }
  Qt::SortOrder SortOrder() const { return sort_order_; }

  // Lists only the files in `folder` and its sub-folders (full path; empty: every folder).
  void SetFolderFilter(const std::string& folder);
  const std::string& FolderFilter() const { return folder_; }
  // The folder of a row's file (full path, no trailing separator); empty for a header row.
  std::string FolderOf(int row) const;
  // The files the rows show, header rows left out.
  int FileCount() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // A row's key: the file's full path, or "ROOT-" and the CRC text for a group header.
  std::string RowKey(int row) const;
  // -1 when no row has that key.
  int RowOfKey(const std::string& key) const;
  // The record of a file row; null for a header row or a file no longer listed.
  const FileClass* RecordAt(int row) const;
  bool IsGroupHeader(int row) const;
  std::string DisplayName(int row) const;
  std::string DisplayNameOf(const std::string& full_path) const;

 private:
  // The file views' rows in order: the folder filter, then the sort.
  void BuildOrder();
  // order_ sorted as the last full sort placed its rows; false (order_ unchanged) when a row was
  // not among them, or its key changed since.
  bool OrderFromLastSort();
  // Keeps the rows of the sort just made and each one's place, for OrderFromLastSort.
  void RememberSort();
  const FileClass* FileAt(int row) const { return files_[order_[static_cast<size_t>(row)]]; }

  bool duplicates_ = false;
  std::vector<const FileClass*> files_;
  std::vector<uint32_t> order_;  // positions into files_, one per row
  // The last sort whose ties are in the engine's order (the order a sort of any of its rows
  // would give them too): its rows as given, each one's place (kUnplaced: filtered out) and sort
  // stamp. Empty when there is none.
  static constexpr uint32_t kUnplaced = 0xFFFFFFFFu;
  std::vector<const FileClass*> last_rows_;
  std::vector<uint32_t> last_place_;
  std::vector<uint64_t> last_stamp_;
  int last_column_ = -1;
  Qt::SortOrder last_order_ = Qt::AscendingOrder;
  int sort_column_ = -1;
  Qt::SortOrder sort_order_ = Qt::AscendingOrder;
  std::string folder_;
  std::vector<ProjectState::DuplicateRow> groups_;
  std::string project_path_;
  bool include_root_ = false;
};

}  // namespace bw

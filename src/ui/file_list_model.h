// The rows of a content window's list over the engine's records: one pointer per row, every text
// made only when a row is painted, so a million files list at once.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "project/project_state.h"

namespace bw {

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kName = 0, kSize = 1, kDate = 2, kCrc = 3 };

  explicit FileListModel(QObject* parent = nullptr);

  // How names are shown: the full path, or the path without the project folder.
  void SetNameRule(const std::string& project_path, bool include_root);
  // Replaces every row. The records must stay alive until the next Set/Clear.
  void SetFileRows(std::vector<FileClass*> rows);
  void SetDuplicateRows(std::vector<ProjectState::DuplicateRow> rows);
  void Clear();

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
  bool duplicates_ = false;
  std::vector<FileClass*> files_;
  std::vector<ProjectState::DuplicateRow> groups_;
  std::string project_path_;
  bool include_root_ = false;
};

}  // namespace bw

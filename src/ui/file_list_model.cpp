#include "ui/file_list_model.h"

#include <QFont>
#include <algorithm>
#include <cctype>

#include "project/size_text.h"
#include "text/lang_text.h"
#include "ui/image_list.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// Position of `needle` in `hay` without regard to ASCII letter case; npos when absent.
size_t FindNoCase(const std::string& hay, const std::string& needle) {
  auto it = std::search(hay.begin(), hay.end(), needle.begin(), needle.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
  return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileListModel::SetNameRule(const std::string& project_path, bool include_root) {
  project_path_ = project_path;
  include_root_ = include_root;
  if (rowCount() > 0) emit dataChanged(index(0, kName), index(rowCount() - 1, kName));
}

void FileListModel::SetFileRows(std::vector<FileClass*> rows) {
  beginResetModel();
  duplicates_ = false;
  files_ = std::move(rows);
  groups_.clear();
  endResetModel();
}

void FileListModel::SetDuplicateRows(std::vector<ProjectState::DuplicateRow> rows) {
  beginResetModel();
  duplicates_ = true;
  groups_ = std::move(rows);
  files_.clear();
  endResetModel();
}

void FileListModel::Clear() {
  beginResetModel();
  files_.clear();
  groups_.clear();
  endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(duplicates_ ? groups_.size() : files_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

const FileClass* FileListModel::RecordAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  return duplicates_ ? groups_[static_cast<size_t>(row)].file : files_[static_cast<size_t>(row)];
}

bool FileListModel::IsGroupHeader(int row) const {
  return duplicates_ && row >= 0 && row < rowCount() &&
         groups_[static_cast<size_t>(row)].group != nullptr;
}

std::string FileListModel::RowKey(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  if (!duplicates_) return files_[static_cast<size_t>(row)]->FileName;
  const auto& r = groups_[static_cast<size_t>(row)];
  if (r.group) return "ROOT-" + r.group->Key;
  return r.path;
}

int FileListModel::RowOfKey(const std::string& key) const {
  for (int row = 0; row < rowCount(); ++row) {
    if (RowKey(row) == key) return row;
  }
  return -1;
}

std::string FileListModel::DisplayNameOf(const std::string& full_path) const {
  if (include_root_ || project_path_.empty()) return full_path;
  size_t at = FindNoCase(full_path, project_path_);
  if (at == std::string::npos) return full_path;
  return full_path.substr(0, at) + full_path.substr(at + project_path_.size());
}

std::string FileListModel::DisplayName(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  if (duplicates_) {
    const auto& r = groups_[static_cast<size_t>(row)];
    if (r.group) {
      const FileClass* first = static_cast<size_t>(row) + 1 < groups_.size()
                                   ? groups_[static_cast<size_t>(row) + 1].file
                                   : nullptr;
      const int64_t n = static_cast<int64_t>(r.group->SubFiles().Count()) + 1;
      return std::to_string(n) + " " + LangText("TXT_DUBLICATES") + " " +
             SizeText((first ? first->FileSize : 0) * n);
    }
    return DisplayNameOf(r.path);
  }
  return DisplayNameOf(files_[static_cast<size_t>(row)]->FileName);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  const bool header = IsGroupHeader(row);
  const FileClass* file = RecordAt(row);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (index.column() == kName) return PathToQt(DisplayName(row));
      if (header || !file) return {};
      if (index.column() == kSize) {
        return file->FileSize >= 1 ? QString::fromStdString(SizeText(file->FileSize)) : QString();
      }
      if (index.column() == kDate) return QString::fromStdString(file->FileModified.str());
      if (index.column() == kCrc) return QString::fromStdString(file->CRC);
      return {};
    case Qt::DecorationRole:
      if (index.column() != kName || header || !file) return {};
      if (file->Tag == FileStatus::None) return {};
      return StatusIcon(file->Tag);
    case Qt::FontRole:
      if (header) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == kSize) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kKeys[] = {"TXT_FileName", "TXT_Size", "TXT_Date", "TXT_CRC"};
  if (section < 0 || section > 3) return {};
  return QString::fromStdString(LangText(kKeys[section]));
}

}  // namespace bw

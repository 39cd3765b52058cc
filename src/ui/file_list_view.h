// The list of a content window: a table over a FileListModel whose headers sort it, which says
// so in words when a view has no rows, and whose rows have a context menu (the Menu key and
// Shift+F10 open it too) to open a file or its folder, copy paths and list only one folder.
#pragma once

#include <QString>
#include <QTableView>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace bw {

class DocumentOpener;
class FileListModel;

class FileListView : public QTableView {
  Q_OBJECT

 public:
  FileListView(FileListModel& model, QWidget* parent = nullptr);

  // Files and folders open through `opener` (the desktop's, or a test's); none: they do not.
  void SetOpener(DocumentOpener* opener) { opener_ = opener; }
  // The words shown over an empty list.
  void SetEmptyText(const QString& text);
  const QString& EmptyText() const { return empty_text_; }
  // Whether the headers sort (not in the duplicates view, whose groups keep their order).
  void SetSortable(bool sortable);

  // The full paths of the selected file rows, in list order (header rows left out).
  std::vector<std::string> SelectedPaths() const;
  // The context menu's actions, enabled for the current selection: open, open folder, copy
  // paths, show only this folder.
  QMenu* ContextMenu();

 signals:
  // The list was limited to a folder by the context menu.
  void folderFilterChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The row the menu's single-file actions work on: the current one when it is selected.
  int MenuRow() const;
  void UpdateActions();
  void OpenFile();
  void OpenFolder();
  void CopyPaths();
  void ShowOnlyFolder();

  FileListModel& model_;
  DocumentOpener* opener_ = nullptr;
  QString empty_text_;
  QMenu* menu_;
  QAction* open_;
  QAction* open_folder_;
  QAction* copy_;
  QAction* only_folder_;
};

}  // namespace bw

/*
 * A table over FileListModel with a context menu for the row under the cursor or the selection.
 * The menu and its four actions are built once in the constructor. UpdateActions re-enables them
 * every time the menu is about to show, so their state follows MenuRow and the record there. Mouse
 * clicks, the Menu key and Shift+F10 all end in contextMenuEvent, which picks the row and a global
 * position for the popup. The actions read the model by row number and open paths through opener_;
 * while opener_ is null, opening does nothing.
 */
#include "ui/file_list_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "platform/document_opener.h"
#include "text/lang_text.h"
#include "ui/file_list_model.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// The text comes from the language key, and the object name lets the action be looked up by name;
// the menu owns the returned action.
QAction* MakeAction(QMenu* menu, const char* name, const char* key) {
  auto* action = menu->addAction(QString::fromStdString(LangText(key)));
  action->setObjectName(name);
  return action;
}

}  // namespace

FileListView::FileListView(FileListModel& model, QWidget* parent)
    : QTableView(parent), model_(model) {
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // No sort until a header is clicked: the rows stand in the order the check found them.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  // Must follow the indicator reset: enabling sorting applies whatever sort indicator the header
  // holds at that moment.
  setSortingEnabled(true);

  menu_ = new QMenu(this);
  menu_->setObjectName("ListMenu");
  open_ = MakeAction(menu_, "ListOpen", "TXT_LIST_OPEN");
  open_folder_ = MakeAction(menu_, "ListOpenFolder", "TXT_LIST_OPEN_FOLDER");
  copy_ = MakeAction(menu_, "ListCopyPath", "TXT_LIST_COPY_PATH");
  menu_->addSeparator();
  only_folder_ = MakeAction(menu_, "ListOnlyFolder", "TXT_LIST_ONLY_FOLDER");
  // Shown in the menu; the list itself takes Ctrl+C (keyPressEvent), before the table's own copy
  // of one cell's text.
  copy_->setShortcut(QKeySequence::Copy);
  // With a widget context the shortcut fires only while the menu itself has focus, so Ctrl+C typed
  // in the table reaches keyPressEvent.
  copy_->setShortcutContext(Qt::WidgetShortcut);
  connect(open_, &QAction::triggered, this, &FileListView::OpenFile);
  connect(open_folder_, &QAction::triggered, this, &FileListView::OpenFolder);
  connect(copy_, &QAction::triggered, this, &FileListView::CopyPaths);
  connect(only_folder_, &QAction::triggered, this, &FileListView::ShowOnlyFolder);
  // Enabled states are worked out afresh on every showing, whichever route popped the menu up.
  connect(menu_, &QMenu::aboutToShow, this, &FileListView::UpdateActions);
}

void FileListView::SetEmptyText(const QString& text) {
  // An unchanged text costs no repaint.
  if (text == empty_text_) return;
  empty_text_ = text;
  viewport()->update();
}

void FileListView::SetSortable(bool sortable) {
  horizontalHeader()->setSortIndicatorShown(sortable);
  horizontalHeader()->setSectionsClickable(sortable);
}

void FileListView::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  // Drawn after the table's own painting so it lies over the empty viewport. On an 800x400
  // viewport the text box runs from (8,16) to (792,392), centred at its top.
  if (model_.rowCount() > 0 || empty_text_.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(viewport()->rect().adjusted(8, 16, -8, -8), Qt::AlignHCenter | Qt::AlignTop,
                   empty_text_);
}

int FileListView::MenuRow() const {
  const QModelIndex current = currentIndex();
  // After Ctrl+click deselects the current row, the current index stays but is unselected; the
  // single-file actions then get -1 and do nothing.
  if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), QModelIndex())) {
    return -1;
  }
  return current.row();
}

std::vector<std::string> FileListView::SelectedPaths() const {
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  // selectedRows comes in selection order; sorting puts the paths in list order.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> paths;
  for (int row : rows) {
    if (!model_.IsGroupHeader(row)) paths.push_back(model_.RowKey(row));
  }
  return paths;
}

void FileListView::UpdateActions() {
  const int row = MenuRow();
  const bool file_row = row >= 0 && !model_.IsGroupHeader(row);
  const FileClass* file = file_row ? model_.RecordAt(row) : nullptr;
  // A deleted file is no longer there to open; its folder may still be.
  open_->setEnabled(file && file->Tag != FileStatus::Deleted);
  open_folder_->setEnabled(file_row);
  // Same condition ShowOnlyFolder checks before acting.
  only_folder_->setEnabled(file_row && !model_.ShowsDuplicates());
}

QMenu* FileListView::ContextMenu() {
  UpdateActions();
  return menu_;
}

void FileListView::contextMenuEvent(QContextMenuEvent* event) {
  // The viewport hands on a click in its own coordinates, the keys come to the table itself:
  // only the global position means the same for both.
  QPoint global = event->globalPos();
  if (event->reason() == QContextMenuEvent::Mouse) {
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(global));
    // A right-click below the last row opens no menu.
    if (!index.isValid()) return;
    // A click outside the selection acts on the row clicked, as in every file manager.
    if (!selectionModel()->isRowSelected(index.row(), QModelIndex())) {
      selectionModel()->setCurrentIndex(
          index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
      // NoUpdate moves the current row onto the clicked one but keeps a multi-row selection, so
      // MenuRow names the clicked row while Copy still takes every selected row.
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
  } else {
    const int row = MenuRow();
    if (row < 0) return;
    scrollTo(model_.index(row, FileListModel::kName));
    const QRect cell = visualRect(model_.index(row, FileListModel::kName));
    // The menu opens under the name cell, indented by one row height: a cell at y 40 and 20 high
    // gives viewport point (20, 59), since bottomLeft is the cell's last pixel row.
    global = viewport()->mapToGlobal(cell.bottomLeft() + QPoint(cell.height(), 0));
  }
  ContextMenu()->popup(global);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
  // Exact modifiers only: Ctrl+Shift+F10 goes on to the table. The synthesized event's positions
  // are never read, since the keyboard branch computes its own.
  const bool menu_key = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shift_f10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (menu_key || shift_f10) {
    QContextMenuEvent menu_event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    contextMenuEvent(&menu_event);
    event->accept();
    return;
  }
  // Handled before the base class, which would otherwise copy one cell's text.
  if (event->matches(QKeySequence::Copy)) {
    CopyPaths();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void FileListView::OpenFile() {
  const int row = MenuRow();
  if (row < 0 || model_.IsGroupHeader(row) || !opener_) return;
  opener_->OpenDocument(model_.RowKey(row));
}

void FileListView::OpenFolder() {
  const int row = MenuRow();
  // A header row, or any row without a folder, gives an empty string and opens nothing.
  if (row < 0 || !opener_) return;
  const std::string folder = model_.FolderOf(row);
  if (!folder.empty()) opener_->OpenDocument(folder);
}

void FileListView::CopyPaths() {
  QStringList lines;
  for (const std::string& path : SelectedPaths()) lines.push_back(PathToQt(path));
  // With nothing selected the clipboard is left as it was. Two paths become "a\nb", with no
  // trailing newline.
  if (lines.isEmpty()) return;
  QApplication::clipboard()->setText(lines.join('\n'));
}

void FileListView::ShowOnlyFolder() {
  const int row = MenuRow();
  if (row < 0 || model_.ShowsDuplicates()) return;
  const std::string folder = model_.FolderOf(row);
  if (folder.empty()) return;
  // The key is read before filtering, because the filter rebuilds the rows and renumbers them;
  // RowOfKey gives -1 if the row is gone.
  const std::string key = model_.RowKey(row);
  model_.SetFolderFilter(folder);
  // The row the menu was opened on stays the current one.
  const int again = model_.RowOfKey(key);
  if (again >= 0) selectRow(again);
  // Emitted once the selection is restored, so listeners see the filtered list.
  emit folderFilterChanged();
}

}  // namespace bw

/*
 * Builds the line above a list. A bold label holds the active filter's count text. Only while the
 * list is limited to a folder, a folder label and a button that emits clearFolderRequested are
 * also shown. The texts come from LangText keys picked per FileView by KeysOf, with %COUNT% and
 * %FOLDER% filled in. Until Show is called, the bold label is empty and the other two stay hidden.
 */
#include "ui/list_filter_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "text/lang_text.h"
#include "ui/qt_path.h"

namespace bw {

namespace {

// The count text's and the empty text's keys of a view.
std::pair<const char*, const char*> KeysOf(FileView view) {
  switch (view) {
    case FileView::All:
      return {"TXT_LIST_COUNT_ALL", "TXT_LIST_EMPTY_ALL"};
    case FileView::New:
      return {"TXT_LIST_COUNT_NEW", "TXT_LIST_EMPTY_NEW"};
    case FileView::Changed:
      return {"TXT_LIST_COUNT_CHANGED", "TXT_LIST_EMPTY_CHANGED"};
    case FileView::Deleted:
      return {"TXT_LIST_COUNT_DELETED", "TXT_LIST_EMPTY_DELETED"};
    case FileView::Duplicates:
      return {"TXT_LIST_COUNT_DUPLICATES", "TXT_LIST_EMPTY_DUPLICATES"};
    case FileView::Unchanged:
      return {"TXT_LIST_COUNT_UNCHANGED", "TXT_LIST_EMPTY_UNCHANGED"};
  }
  // A value outside the six cases falls back to the All keys.
  return {"TXT_LIST_COUNT_ALL", "TXT_LIST_EMPTY_ALL"};
}

}  // namespace

std::string ListCountText(FileView view, int count) {
  return ReplacePlaceholder(LangText(KeysOf(view).first), "%COUNT%", std::to_string(count));
}

std::string ListEmptyText(FileView view) {
  return LangText(KeysOf(view).second);
}

ListFilterLine::ListFilterLine(QWidget* parent) : QWidget(parent) {
  setObjectName("ListFilterLine");
  filter_ = new QLabel(this);
  filter_->setObjectName("ListFilterText");
  QFont bold = filter_->font();
  bold.setBold(true);
  filter_->setFont(bold);
  folder_ = new QLabel(this);
  folder_->setObjectName("ListFolderText");
  // Plain text, so a folder path holding characters such as '<' shows as typed instead of being
  // read as rich text.
  folder_->setTextFormat(Qt::PlainText);
  clear_ = new QPushButton(this);
  clear_->setObjectName("ListFolderClear");
  connect(clear_, &QPushButton::clicked, this, &ListFilterLine::clearFolderRequested);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 6, 3);
  layout->addWidget(filter_);
  layout->addSpacing(12);
  layout->addWidget(folder_, 1);
  layout->addWidget(clear_);
  folder_->hide();
  clear_->hide();
}

// An empty folder hides the folder label and the button; the count text is set either way.
void ListFilterLine::Show(FileView view, int count, const std::string& folder) {
  filter_->setText(QString::fromStdString(ListCountText(view, count)));
  if (folder.empty()) {
    folder_->hide();
    clear_->hide();
    return;
  }
  // The filled-in text goes through PathToQt rather than fromStdString, because it carries a path.
  folder_->setText(PathToQt(ReplacePlaceholder(LangText("TXT_LIST_FOLDER"), "%FOLDER%", folder)));
  clear_->setText(QString::fromStdString(LangText("TXT_LIST_FOLDER_CLEAR")));
  folder_->show();
  clear_->show();
}

QString ListFilterLine::Text() const {
  QString text = filter_->text();
  // isHidden is tested rather than isVisible, so the folder part counts even while the whole line
  // is off screen; two spaces separate the count from the folder.
  if (!folder_->isHidden()) text += "  " + folder_->text();
  return text;
}

}  // namespace bw

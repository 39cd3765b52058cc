/*
 * Folder-dialog helpers. BrowseInto starts the dialog at the field's text, PickFolder adds the
 * language title and uses the given chooser or else BrowseForFolder, and only a non-empty answer
 * is written back.
 */
#include "ui/folder_picker.h"

#include <QFileDialog>

#include "text/lang_text.h"
#include "ui/qt_path.h"

namespace bw {

std::string BrowseForFolder(QWidget* owner, const std::string& start, const std::string& title) {
  const QString chosen = QFileDialog::getExistingDirectory(
      owner, QString::fromStdString(title), PathToQt(start),
      QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  return PathFromQt(chosen);
}

std::string PickFolder(QWidget* owner, const std::string& start, const FolderChooser& chooser) {
  const std::string title = LangText("TXT_SelectFiles");
  return chooser ? chooser(owner, start, title) : BrowseForFolder(owner, start, title);
}

void BrowseInto(QLineEdit& field, QWidget* owner, const FolderChooser& chooser) {
  const std::string chosen = PickFolder(owner, PathFromQt(field.text()), chooser);
  if (!chosen.empty()) field.setText(PathToQt(chosen));
}

}  // namespace bw

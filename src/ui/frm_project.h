// The project dialog: the user edits a project's watched folder, sub-folder scanning, file types,
// exclude patterns, target folder and whether a check runs when the dialog closes.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "platform/prompter.h"
#include "project/project_definition.h"
#include "ui/folder_picker.h"
#include "ui/orv_frame.h"

namespace bw {

class FrmProject : public QDialog {
  Q_OBJECT

 public:
  // Opens the help topic of a context number.
  using HelpCallback = std::function<void(int context)>;
  static constexpr int kHelpContext = 2000;

  // `prompter` outlives the dialog; an empty `chooser` means the host's folder dialog.
  explicit FrmProject(Prompter& prompter, FolderChooser chooser = {}, HelpCallback help = {},
                      QWidget* parent = nullptr);

  // The window id of the project to edit, an index into Projects().
  void setProjectIndex(int index) { index_ = index; }

  // What every opening does: clears the OK flag, fills the fields afresh from the project, sizes
  // the window to its content and centres it on the screen.
  void LoadProject();

  // The file-type field, its label and its note are usable only while all files are not searched.
  void RefreshState();

  // True only after an OK that wrote the values; every other way of closing leaves it false.
  bool OkFlag() const { return ok_; }

 private:
  // The project being edited, null for an index no project can have.
  ProjectDefinition* Record() const;
  void Ok();
  // The exclude box's patterns, one a line, blank lines left out.
  std::vector<std::string> ExcludeLines() const;
  void Browse(QLineEdit& field);
  void Help();
  void SizeToContent();

  Prompter& prompter_;
  FolderChooser chooser_;
  HelpCallback help_;
  int index_ = -1;
  bool ok_ = false;

  OrvFrame* settings_frame_;
  QLabel* folder_label_;
  QLineEdit* folder_;
  QToolButton* folder_browse_;
  QCheckBox* subfolders_;
  QCheckBox* quick_;

  OrvFrame* types_frame_;
  QCheckBox* all_files_;
  QLabel* types_label_;
  QLineEdit* types_;
  QLabel* types_note_;
  QLabel* exclude_label_;
  // One pattern per line rather than one line split at ";": a name may hold a ";", and a line
  // break is the one character no pattern can.
  QPlainTextEdit* exclude_;
  QLabel* exclude_note_;

  OrvFrame* sync_frame_;
  QLabel* sync_note_;
  QLabel* target_label_;
  QLineEdit* target_;
  QToolButton* target_browse_;

  QCheckBox* run_now_;
  QCheckBox* watch_;  // WATCH: check what changes while the project is open
  QPushButton* help_button_;
  QPushButton* cancel_button_;
  QPushButton* ok_button_;
};

// Shows the project dialog for window `window_id` modally over `parent` and returns whether it
// was closed with a successful OK (the values are then in Projects()[window_id]).
bool ShowProjectDialog(int window_id, QWidget* parent, Prompter& prompter,
                       FolderChooser chooser = {}, std::function<void(int)> help = {});

}  // namespace bw

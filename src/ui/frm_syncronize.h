// The dialog shown before a synchronisation started by hand: the project's folders, its target
// folder and six rules to change, and how many files the rules as ticked would copy and delete.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "sync/sync_plan.h"
#include "sync/sync_preview.h"
#include "ui/folder_picker.h"

namespace bw {

// What the rules as ticked would do; nullopt while no check result is there to plan from.
using SyncPreviewFunction = std::function<std::optional<SyncPreview>(const SyncRules&)>;
// Opens the help topic of a context number.
using HelpFunction = std::function<void(int context)>;

// The preview line under the rule boxes.
QString SyncPreviewText(const std::optional<SyncPreview>& preview);

class FrmSyncronize : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int WindowID READ WindowID WRITE setWindowID)
  Q_PROPERTY(bool DoContinue READ DoContinue WRITE setDoContinue)

 public:
  static constexpr int kHelpContext = 3000;

  explicit FrmSyncronize(SyncPreviewFunction preview = {}, FolderChooser chooser = {},
                         HelpFunction help = {}, QWidget* parent = nullptr);

  // The project in Projects() the dialog shows and writes.
  int WindowID() const { return window_id_; }
  void setWindowID(int window_id) { window_id_ = window_id; }
  // True only after OK.
  bool DoContinue() const { return do_continue_; }
  void setDoContinue(bool value) { do_continue_ = value; }

  // What every opening does: fills the fields and boxes afresh from the project of WindowID,
  // sizes the window to its content and centres it on the screen.
  void Initialise();
  // The rules as the boxes are ticked now.
  SyncRules TickedRules() const;

 public slots:
  // OK, Cancel and Help.
  void accept() override;
  void reject() override;
  void ShowHelp();
  void Browse();

 private:
  void UpdatePreview();
  bool HasProject() const { return window_id_ >= 0; }

  SyncPreviewFunction preview_;
  FolderChooser chooser_;
  HelpFunction help_;
  int window_id_ = 0;
  bool do_continue_ = false;
  // Planning a large list takes a while, and a box is often ticked back and forth.
  std::map<unsigned, std::optional<SyncPreview>> previews_;

  QLineEdit* project_ = nullptr;
  QLineEdit* source_ = nullptr;
  QLineEdit* target_ = nullptr;
  QAction* browse_ = nullptr;
  QCheckBox* new_ = nullptr;
  QCheckBox* modified_ = nullptr;
  QCheckBox* delete_ = nullptr;
  QCheckBox* all_new_ = nullptr;
  QCheckBox* only_newer_ = nullptr;
  QCheckBox* warning_ = nullptr;
  QLabel* preview_line_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_button_ = nullptr;
};

// Shows the dialog for the project `window_id` modally over `parent`. True when it was closed
// with OK: the rules and the target folder are then in Projects()[window_id] and the caller
// starts the synchronisation.
bool ShowSyncDialog(int window_id, QWidget* parent, SyncPreviewFunction preview,
                    FolderChooser chooser = {}, HelpFunction help = {});

}  // namespace bw

// The dialog shown before a synchronisation started by hand: the project's folders, its target
// folder, six rules and the deletion mode to change, and the plan for the values as typed: its
// counts on top, then every planned action, each of which the user may leave out of the run.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "sync/sync_plan.h"
#include "sync/sync_preview.h"
#include "ui/folder_picker.h"
#include "ui/sync_plan_model.h"

namespace bw {

// What a run into the typed target folder under the rules as ticked would do: the refusal, or the
// plan with its counts; nullopt while no check result is there to plan from.
using SyncPreviewFunction =
    std::function<std::optional<SyncPlanPreview>(const std::string& target, const SyncRules&)>;
// What OK hands to the run: the source paths of the actions the user unticked.
using SyncLeftOut = std::set<std::string>;
// Opens the help topic of a context number.
using HelpFunction = std::function<void(int context)>;

// The counts line over the list: "Copy 1,234 files (56.7 MB), move 3, delete 12 files (1.2 MB);
// 40 up to date; 2 left alone."; without counts, that no check result is there yet.
QString SyncPreviewText(const std::optional<SyncPreview>& counts);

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
  // The rules as the boxes and the deletion mode are set now.
  SyncRules TickedRules() const;
  // The unticked actions of the plan shown.
  SyncLeftOut LeftOut() const { return model_->LeftOut(); }
  SyncPlanModel* Model() const { return model_; }
  // The preview waits for a pause in the typing of the target folder; this plans at once.
  void FlushPreview();

 public slots:
  // OK, Cancel and Help.
  void accept() override;
  void reject() override;
  void ShowHelp();
  void Browse();
  void TickAll() { model_->SetAllTicked(true); }
  void UntickAll() { model_->SetAllTicked(false); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdatePreview();
  void ShowCounts();
  // Space in the list ticks or unticks every selected row, whichever column is current.
  void ToggleSelectedRows();
  bool HasProject() const { return window_id_ >= 0; }

  SyncPreviewFunction preview_;
  FolderChooser chooser_;
  HelpFunction help_;
  int window_id_ = 0;
  bool do_continue_ = false;
  // Planning a large list takes a while, and a box is often ticked back and forth. Keyed by the
  // typed target folder and the rules.
  std::map<std::pair<std::string, unsigned>, std::shared_ptr<const SyncPlanPreview>> previews_;
  // Whether the preview function had a check result to plan from.
  bool planned_ = false;
  QTimer typing_;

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
  QRadioButton* trash_ = nullptr;
  QRadioButton* versions_ = nullptr;
  QRadioButton* permanent_ = nullptr;
  QLabel* preview_line_ = nullptr;
  SyncPlanModel* model_ = nullptr;
  QTreeView* list_ = nullptr;
  QPushButton* tick_all_ = nullptr;
  QPushButton* untick_all_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* help_button_ = nullptr;
};

// Shows the dialog for the project `window_id` modally over `parent`. After OK: the rules and the
// target folder are in Projects()[window_id], and the caller starts the synchronisation, leaving
// out what is returned. Nullopt after Cancel.
std::optional<SyncLeftOut> ShowSyncDialog(int window_id, QWidget* parent,
                                          SyncPreviewFunction preview, FolderChooser chooser = {},
                                          HelpFunction help = {});

}  // namespace bw
